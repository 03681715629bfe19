#pragma once
// The 3-D renderer: draws into the display's draw surface through the 3-D device. Images become
// textured, alpha-blended quads from their cached textures; fills, lines and polygons are
// untextured. Every failing device call is recorded, and the display leaves 3-D at its next
// present.
#include <memory>
#include <set>

#include "engine/graphics/Color.h"
#include "engine/graphics/D3DRender.h"
#include "engine/graphics/Rect.h"
#include "platform/ddraw/ddraw.h"

namespace Plinth {

class DDInterface;
class Image;
class MemoryImage;
class Matrix3x3;
struct IntPoint;
struct TriVertexTriangle;

// A vertex colour: alpha << 24 | red << 16 | green << 8 | blue.
uint32_t PackVertexColor(const Color& color);

class D3DInterface {
public:
    D3DInterface() = default;
    virtual ~D3DInterface();
    D3DInterface(const D3DInterface&) = delete;
    D3DInterface& operator=(const D3DInterface&) = delete;

    // Creates the device on the display's draw surface; false (with the error recorded) when
    // the display has no draw surface or the device cannot be made.
    bool Init(DDInterface* display);
    void Cleanup();
    void ForgetImageTextures(MemoryImage* image);
    // Ends an open scene so that the surface may be written by other means (system-font text),
    // and clears the recorded error text.
    void EndSceneIfActive();

    bool StartScene();
    void SetBlendMode(int mode);
    void SetLinearFilter(bool linear);
    // Makes sure the image's textures are current; false when it cannot be drawn.
    bool PrepareTextures(MemoryImage* image);
    // Rebuilds the image's pixels from its textures; the pixel buffer must be allocated.
    bool ReadBackTextures(MemoryImage* image);

    void Blit(Image* image, float x, float y, const Rect& source, const Color& color, int mode, bool linear);
    void BlitF(Image* image, float x, float y, const Rect& source, const Rect& clip, const Color& color,
               int mode);
    void BlitMirrored(Image* image, float x, float y, const Rect& source, const Color& color, int mode,
                      bool linear);
    void BlitStretched(Image* image, const Rect& dest, const Rect& source, const Rect& clip,
                       const Color& color, int mode, bool quick, bool mirror);
    void BlitRotated(Image* image, float x, float y, const Rect& clip, const Color& color, int mode,
                     double angle, float centerX, float centerY, const Rect& source);
    void BlitMatrix(Image* image, const Rect& clip, const Color& color, int mode, const Rect& source,
                    const Matrix3x3& matrix, bool linear, float x, float y, bool centred);
    void DrawTriangles(const TriVertexTriangle* triangles, int count, const Color& color, int mode,
                       Image* image, float x, float y, bool linear);
    bool FillRect(const Rect& rect, const Color& color, int mode);
    void DrawLine(double x1, double y1, double x2, double y2, const Color& color, int mode);
    void FillPolygon(const IntPoint* points, int count, const Rect* clip, const Color& color, int mode, int x,
                     int y);

    platform::D3DDevice* Device() const { return mDevice.get(); }
    bool SceneOpen() const { return mSceneOpen; }

    platform::WindowHandle mWindow = 0;
    int mWidth = 640;
    int mHeight = 480;
    DDInterface* mDisplay = nullptr;                      // not owned
    platform::DirectDraw* mDD7 = nullptr;                 // the display's, not owned
    platform::DirectDrawSurface* mDrawSurface = nullptr;  // own reference
    std::unique_ptr<platform::D3DDevice> mDevice;
    platform::D3DVIEWPORT7 mViewport;
    bool mSceneOpen = false;
    bool mWindowed = true;
    std::set<MemoryImage*> mImages;  // the images that own a texture set

private:
    // The textured draws' common start: scene, textures, blend and filter.
    MemoryImage* BeginTextured(Image* image, int mode, bool linear);
    void DrawTransformed(Image* image, const Matrix3x3& matrix, const Rect& source, const Color& color,
                         const Rect* clip, int mode, bool linear, float x, float y, bool centred);
    // The untextured draws' common start.
    bool BeginUntextured(int mode);
    void DeleteTextureSet(MemoryImage* image);
};

}  // namespace Plinth
