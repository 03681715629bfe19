#pragma once
// The textures one memory image is drawn from on the 3-D path: the image split into pieces whose
// sizes suit the device, in a format chosen from the image's alpha, rebuilt only when it changes.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/graphics/D3DRender.h"
#include "engine/graphics/Rect.h"

namespace Plinth {

class MemoryImage;
class Matrix3x3;
struct TriVertexTriangle;

// The size a texture for (width, height) gets on this device; a power of two when asked, else
// possibly a smaller power of two the image is split into.
void ChooseTextureSize(int& width, int& height, bool powerOfTwo, uint32_t options);
// Entry i of the size table: a size raised to a power of two with little waste, or the piece size
// it is split into.
int TextureSizeTableEntry(int size);

// Texel conversions between 0xAARRGGBB and a texture format's texels.
void ConvertToTexels(uint32_t format, const uint32_t* argb, uint8_t* texels, int count);
void ConvertFromTexels(uint32_t format, const uint8_t* texels, const platform::D3DPalette* palette,
                       uint32_t* argb, int count);

class TextureSet {
public:
    struct Piece {
        std::unique_ptr<platform::D3DTexture> texture;
        int width = 0;
        int height = 0;
    };

    TextureSet() = default;
    TextureSet(const TextureSet&) = delete;
    TextureSet& operator=(const TextureSet&) = delete;
    ~TextureSet() { ReleaseTextures(); }

    void LayOutPieces(int imageWidth, int imageHeight);
    bool NeedsBuild(const MemoryImage& image) const;
    // Builds the textures on the device; the format stays 0 when a texture cannot be made.
    void Build(platform::D3DDevice* device, MemoryImage* image);
    bool ReadBack(uint32_t* pixels) const;
    void ReleaseTextures();

    void DrawRect(platform::D3DDevice* device, float x, float y, const Rect& source, uint32_t color);
    void DrawTransformed(platform::D3DDevice* device, const Matrix3x3& matrix, const Rect& source,
                         uint32_t color, const Rect* clip, float x, float y, bool centred);
    void DrawTriangles(platform::D3DDevice* device, const TriVertexTriangle* triangles, int count,
                       uint32_t defaultColor, float x, float y);

    Piece& PieceAt(int column, int row) { return mPieces[size_t(row) * mAcross + column]; }

    std::vector<Piece> mPieces;
    std::unique_ptr<platform::D3DPalette> mPalette;
    int mImageWidth = 0;
    int mImageHeight = 0;
    int mAcross = 0;
    int mDown = 0;
    int mPieceWidth = 64;
    int mPieceHeight = 64;
    int mPixelVersion = -1;
    int mTextureBytes = 0;
    float mScaleX = 1.0f;
    float mScaleY = 1.0f;
    uint32_t mFormat = 0;
    uint32_t mOptions = 0;

private:
    const uint32_t* mSourcePalette = nullptr;  // the image's colours while uploading
    // The part of a source rectangle that lies inside the image: the pieces hold nothing beyond it.
    Rect PartInside(const Rect& source) const;
    bool Upload(Piece& piece, int column, int row, const uint32_t* pixels, const uint8_t* indices);
};

// The format an image's textures get: from its alpha, whether it has a palette form, its options
// and what the device can use.
uint32_t ChooseTextureFormat(bool hasAlpha, bool paletteImage, uint32_t options, uint32_t formatMask);

}  // namespace Plinth
