#pragma once
#include <cstdint>
#include <memory>

#include "engine/graphics/Image.h"
#include "engine/graphics/NativeDisplay.h"

namespace ImageLib {
class Image;
}

namespace Plinth {

class ImageHost;
class TextureSet;

// Texture preferences read by the renderer.
enum TextureFlags : uint32_t {
    TEXFLAG_MIN_SUBDIVISION = 1,
    TEXFLAG_PREFER_A4R4G4B4 = 4,
    TEXFLAG_PREFER_A8R8G8B8 = 8,
};

// Rasteriser format codes for a destination's pixels.
enum PixelFormatCode { PIXFMT_8888 = 0x8888, PIXFMT_888 = 0x888, PIXFMT_565 = 0x565, PIXFMT_555 = 0x555 };

// An image whose picture lives in memory as 32-bit 0xAARRGGBB words with straight alpha, with
// caches derived from them: a premultiplied copy in the display's format, run bytes for the
// blitters and an optional 256-colour palette form.
class MemoryImage : public Image {
public:
    static constexpr uint32_t kSentinel = 0x4BEEFADE;

    // The owner is the current image host unless one is given.
    MemoryImage();
    explicit MemoryImage(ImageHost* host);
    MemoryImage(const MemoryImage& other);
    MemoryImage& operator=(const MemoryImage&) = delete;
    ~MemoryImage() override;

    // Software drawing into the pixels.
    void FillRect(const Rect& rect, const Color& color, int mode) override;
    void ClearRect(const Rect& rect) override;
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

    virtual uint32_t* GetDisplayFormatPixels(NativeDisplay* display);
    virtual uint8_t* GetAlphaRuns();
    virtual uint8_t* GetAdditiveRuns(NativeDisplay* display);
    virtual void DropPixelsKeepDisplayCopy();
    virtual void FreeSoftwareCaches();
    virtual void ReleaseTexture();
    virtual void FreeAllCaches();
    virtual void ApplyDeferredOptions();
    // Every operation that changes the pixels ends here: new version, caches dropped.
    virtual void NotePixelsChanged();
    virtual void AnalyseAlpha();
    virtual void FreeDisplayCaches();
    virtual void ClearPixels();
    virtual void SetPixels(const uint32_t* source, int width, int height, bool analyse);
    // The same as SetPixels with the decoded picture's pixels, but their buffer is taken over rather
    // than copied; the decoded picture is left empty.
    void TakePixels(ImageLib::Image& decoded, bool analyse);
    virtual void Allocate(int width, int height);
    // The pixels, rebuilt from the palette, the display copy or the textures when not held.
    virtual uint32_t* GetPixels();
    virtual void SetAlphaFlags(bool hasTransparent, bool hasTranslucent);
    virtual void SetVolatile(bool on);
    // Exact conversion to at most 256 colours; false (pixels kept) when there are more.
    virtual bool ConvertToPalette();

    // What an additive blit of this image adds per pixel without a tint (channel * alpha / 256,
    // alpha byte 0), built on first use and dropped with the other software caches. Only images
    // with translucent pixels need it; the others add their colour as it is.
    const uint32_t* GetAdditiveAmounts();
    // Built with the amounts, two words a row: the first pixel that adds something and one past
    // the last (equal when none does), so that blits pass over the clear ends of a row.
    const uint32_t* GetAdditiveSpans();

    // What is held right now, without building anything.
    uint32_t* PeekPixels() const { return mPixels.get(); }
    const uint32_t* PeekPalette() const { return mPalette.get(); }
    const uint8_t* PeekIndices() const { return mIndices.get(); }
    const uint32_t* PeekDisplayCopy() const { return mDisplayCopy.get(); }
    const uint8_t* PeekAlphaRuns() const { return mAlphaRuns.get(); }
    const uint8_t* PeekAdditiveRuns() const { return mAdditiveRuns.get(); }
    bool HasPaletteForm() const { return mPalette && mIndices; }
    ImageHost* GetHost() const { return mHost; }
    // The format code the rasteriser writes into these pixels with.
    int RasterFormat() const;

    int mPixelVersion = 0;
    TextureSet* mTextureSet = nullptr;  // made and owned by the renderer
    uint32_t mTextureFlags = 0;
    bool mAlphaFlagsExplicit = false;
    bool mHasTransparent = false;
    bool mHasTranslucent = false;
    bool mVolatile = false;
    bool mDropPixels = false;
    bool mPalettize = false;
    bool mAlphaAnalysisPending = false;

private:
    // The channel layout a display copy was made in, kept so it can be converted back.
    struct Layout {
        uint32_t mask[3];
        int bits[3];
        int shift[3];
    };
    static Layout LayoutOf(const NativeDisplay& display);
    static uint32_t ToDisplay(uint32_t pixel, const Layout& layout);
    static uint32_t FromDisplay(uint32_t word, const Layout& layout);
    void AllocatePixelBuffer();
    void ReplacePixels(std::unique_ptr<uint32_t[]> pixels, int width, int height, bool analyse);
    bool RebuildPixelsIfNothingHeld();
    void FreeRenderCaches();
    friend class DDImage;

    std::unique_ptr<uint32_t[]> mPixels;
    std::unique_ptr<uint32_t[]> mPalette;
    std::unique_ptr<uint8_t[]> mIndices;
    std::unique_ptr<uint32_t[]> mDisplayCopy;
    bool mDisplayCopyIsPalette = false;  // 256 entries for the indices, not one word per pixel
    Layout mDisplayLayout{};
    std::unique_ptr<uint8_t[]> mAlphaRuns;
    std::unique_ptr<uint8_t[]> mAdditiveRuns;
    std::unique_ptr<uint32_t[]> mAdditiveAmounts;
    ImageHost* mHost = nullptr;
};

}  // namespace Plinth
