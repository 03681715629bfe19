#pragma once
#include <cstdint>

#include "engine/graphics/MemoryImage.h"
#include "engine/graphics/SurfaceTextAccess.h"
#include "platform/ddraw/ddraw.h"

namespace Plinth {

class DDInterface;
class D3DInterface;

// An image that can live on a surface of the display as well as in its 32-bit pixels. Drawing
// goes to the surface (in the display's own format) when the image has no translucent pixels,
// otherwise to the pixels; after a surface draw the surface is the only copy and is read back
// when the pixels are needed again.
class DDImage : public MemoryImage, public SurfaceTextAccess {
public:
    explicit DDImage(DDInterface* display);
    ~DDImage() override;
    DDImage(const DDImage&) = delete;

    bool FillPolygonAccelerated(const IntPoint* points, int count, const Rect& clip, const Color& color,
                                int mode, int tx, int ty) override;
    void FillRect(const Rect& rect, const Color& color, int mode) override;
    void DrawLine(double x1, double y1, double x2, double y2, const Color& color, int mode) override;
    void Blit(Image* source, int x, int y, const Rect& sourceRect, const Color& color, int mode) override;
    void BlitF(Image* source, float x, float y, const Rect& sourceRect, const Rect& clip, const Color& color,
               int mode) override;
    void BlitRotated(Image* source, float x, float y, const Rect& sourceRect, const Rect& clip,
                     const Color& color, int mode, double angle, float centerX, float centerY) override;
    void BlitStretched(Image* source, const Rect& destRect, const Rect& sourceRect, const Rect& clip,
                       const Color& color, int mode, bool quick) override;
    void BlitMatrix(Image* source, float x, float y, const Matrix3x3& matrix, const Rect& clip,
                    const Color& color, int mode, const Rect& sourceRect, bool smooth) override;
    void BlitTriangles(Image* source, const TriVertexTriangle* triangles, int count, const Rect& clip,
                       const Color& color, int mode, float tx, float ty, bool smooth) override;
    void BlitMirrored(Image* source, int x, int y, const Rect& sourceRect, const Color& color,
                      int mode) override;
    void BlitStretchedMirrored(Image* source, const Rect& destRect, const Rect& sourceRect, const Rect& clip,
                               const Color& color, int mode, bool quick) override;

    void DropPixelsKeepDisplayCopy() override;
    void FreeAllCaches() override;
    void ApplyDeferredOptions() override;
    void NotePixelsChanged() override;
    void AnalyseAlpha() override;
    void FreeDisplayCaches() override;
    void Allocate(int width, int height) override;
    uint32_t* GetPixels() override;
    bool ConvertToPalette() override;

    virtual void SetVideoMemory(bool on);
    virtual void ApplyColourKey();
    virtual void SurfaceFillRect(const Rect& rect, const Color& color);
    virtual void SurfaceFillRectAdditive(const Rect& rect, const Color& color);
    virtual void SurfaceBlit(Image* source, int x, int y, const Rect& sourceRect, const Color& color);
    virtual void SurfaceBlitAdditive(Image* source, int x, int y, const Rect& sourceRect, const Color& color);
    virtual void SurfaceDrawLine(double x1, double y1, double x2, double y2, const Color& color);
    virtual void SurfaceDrawLineAdditive(double x1, double y1, double x2, double y2, const Color& color);
    virtual void SurfaceBlitMirrored(Image* source, int x, int y, const Rect& sourceRect, const Color& color);
    virtual void SurfaceBlitMirroredAdditive(Image* source, int x, int y, const Rect& sourceRect,
                                             const Color& color);
    virtual bool LockPixels();
    virtual bool UnlockPixels();
    virtual void AttachSurface(platform::DirectDrawSurface* surface);

    // System-font text: the surface's device context, taken with the image's own lock let go.
    bool BeginText(platform::PixelBuffer& pixels) override;
    void EndText() override;

    bool EnsureSurface();
    platform::DirectDrawSurface* GetSurface();
    platform::DirectDrawSurface* PeekSurface() const { return mSurface; }
    void ReleaseSurface();
    void FreeSoftwareCopies();
    // The rasteriser's format code of the locked surface; 0 for a layout it cannot write.
    int SurfaceRasterFormat() const;
    // The source colour key made for the surface; meaningful when the image has transparent pixels.
    uint32_t ColourKey() const { return mColourKey; }
    // False when the image's pixels cannot be had (no software access, a failed lock).
    static bool PixelsReachable(MemoryImage* image);

    DDInterface* mDisplay;
    platform::DirectDrawSurface* mSurface = nullptr;
    bool mSurfaceOnly = false;
    bool mNoSoftwareAccess = false;
    bool mVideoMemory = false;
    bool mFirstPixelColourKey = false;
    bool mWantsSurface = false;
    bool mSoftwareOnly = false;
    int mLockCount = 0;
    platform::DDSURFACEDESC2 mSurfaceDesc;

private:
    bool OnScreen3D() const;
    // Text drawn on the 3-D screen's surface must not land inside an open scene.
    void EndSceneForSurfaceText();
    // The display's renderer; only called on the 3-D screen, where it exists.
    D3DInterface* Renderer3D() const;
    // After AnalyseAlpha: the flags that send drawing to the 32-bit pixels.
    bool MemoryPathFlags() const;
    // Software-only, translucent or keyed images and a 3-D display stretch through the 32-bit pixels.
    bool StretchesInMemory() const;
    // Unlocks around a display copy and locks again; false when the copy failed or the lock.
    bool SurfaceCopy(DDImage* source, const platform::RECT& to, const platform::RECT& from);
    // A rotated draw in software; `placed` (angle 0 only) takes the unrotated span, which draws the
    // same pixels without stepping the sample point in two directions.
    void SoftwareTurnedBlit(Image* source, float x, float y, const Rect& sourceRect, const Rect& clip,
                            const Color& color, int mode, double angle, float centerX, float centerY,
                            bool placed);
    uint32_t mColourKey = 0;
    platform::SurfaceDC* mTextDC = nullptr;
};

}  // namespace Plinth
