/*
 * Splits an image into a grid of textures the device can hold, fills them with its pixels and
 * draws rectangles, transformed rectangles and triangles from them. Build picks a format, has
 * LayOutPieces size the grid, makes the textures and lets Upload fill them; the draw methods then
 * walk the pieces their source touches. NeedsBuild compares the image with what earlier builds
 * recorded, and a format of 0 stands for no finished build. The draws don't build anything
 * themselves: with no pieces they return without drawing. ReadBack goes the other way, from texels
 * to 0xAARRGGBB pixels.
 */
#include "engine/graphics/TextureSet.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/graphics/Image.h"
#include "engine/graphics/MemoryImage.h"
#include "engine/raster/TriangleRasterizer.h"
#include "engine/util/Matrix.h"

namespace Plinth {

using namespace platform;

namespace {

constexpr int kTableSize = 1024;

bool IsPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

// Doubles from 1, so 0 and negative sizes give 1, 256 stays 256 and 600 gives 1024. The argument
// must not exceed 2^30, the largest power of two an int holds.
int NextPowerOfTwo(int n) {
    int c = 1;
    while (c < n) c <<= 1;
    return c;
}

// The table is filled on the first call and lives until the program ends, so the returned pointer
// stays valid.
const int* SizeTable() {
    static const std::vector<int> table = [] {
        std::vector<int> t(kTableSize);
        for (int i = 0; i < kTableSize; ++i) {
            const int c = NextPowerOfTwo(std::max(i, 1));
            // Up to 64 unused texels are accepted to keep a side in one piece: 200 becomes 256,
            // wasting 56.
            if (c - i <= 64) {
                t[i] = c;
                continue;
            }
            // Otherwise the side is split. The piece size is halved until what is left over for
            // the last piece is below 64 or itself a power of two: 300 gives 256 (44 left), 640
            // gives 512 (128 left), 600 goes down to 64 (24 left). It stops at 64 at the latest,
            // as a remainder of 64 is then impossible.
            int d = c / 2;
            while (i % d >= 64 && !IsPowerOfTwo(i % d)) d /= 2;
            t[i] = d;
        }
        return t;
    }();
    return table.data();
}

int TexelSize(uint32_t format) {
    switch (format) {
        case TEXFMT_A4R4G4B4:
        case TEXFMT_R5G6B5: return 2;
        case TEXFMT_PALETTE8: return 1;
        default: return 4;
    }
}

TexelFormat TexelFormatFor(uint32_t format) { return TexelFormatOf(PixelFormatOf(format)); }

// Past the image a piece repeats the image's last column and row: a filtered sample by its right
// or bottom edge then weighs the edge's own texels, as one by its left or top edge does, rather
// than clear ones that would show what lies under it through the drawing's last column or row.
void RepeatLastColumnAndRow(uint8_t* bits, int pitch, int w, int h, int width, int height, int texel) {
    // With no picture there is no texel to repeat, and the copies below would read before the
    // buffer, so the whole piece is cleared.
    if (w <= 0 || h <= 0) {
        std::memset(bits, 0, size_t(pitch) * size_t(height));
        return;
    }
    const size_t used = size_t(w) * size_t(texel);
    for (int y = 0; y < h; ++y) {
        uint8_t* row = bits + size_t(y) * size_t(pitch);
        // Columns are extended before rows, so the row copies below carry the extended part along
        // and the bottom right corner gets the picture's last texel.
        for (size_t at = used; at < size_t(width) * size_t(texel); at += size_t(texel))
            std::memcpy(row + at, row + used - size_t(texel), size_t(texel));
    }
    for (int y = h; y < height; ++y)
        std::memcpy(bits + size_t(y) * size_t(pitch), bits + size_t(h - 1) * size_t(pitch),
                    size_t(width) * size_t(texel));
}

// The position is already in screen space: depth 0 and a reciprocal w of 1 mean no perspective is
// applied to the texture coordinates.
D3DTLVERTEX Vertex(float x, float y, float u, float v, uint32_t color) {
    return {x, y, 0.0f, 1.0f, color, 0, u, v};
}

}  // namespace

// Negative sizes use entry 0, which is 1, and sizes past the table use its last entry, which is
// 1024, so larger images are cut into pieces of 1024.
int TextureSizeTableEntry(int size) { return SizeTable()[std::clamp(size, 0, kTableSize - 1)]; }

// Works in place on both sides: each is first chosen alone, then raised to the device's minimum,
// then the shorter one is enlarged to meet the aspect limit. That last step can pass the device's
// maximum, so Build checks the sizes again before it makes a texture.
void ChooseTextureSize(int& width, int& height, bool powerOfTwo, uint32_t options) {
    const RendererValues& r = Renderer();
    const bool pow2 = powerOfTwo || (options & TEXFLAG_MIN_SUBDIVISION);
    auto pick = [&](int size, int maximum) {
        if (size >= maximum) return maximum;
        // Forcing a power of two avoids the split: 600 becomes 1024 here, where the table would
        // give pieces of 64.
        return pow2 ? NextPowerOfTwo(std::max(size, 1)) : TextureSizeTableEntry(size);
    };
    width = std::max(pick(width, r.maxTextureWidth), r.minTextureWidth);
    height = std::max(pick(height, r.maxTextureHeight), r.minTextureHeight);
    // Only the shorter side grows, so the longer one keeps its texels. With a ratio of 8, 1024 by
    // 32 becomes 1024 by 128. The 64-bit product can't overflow.
    const int ratio = std::max(r.maxAspectRatio, 1);
    if (width > height) {
        while (width > int64_t(ratio) * height) height *= 2;
    } else {
        while (height > int64_t(ratio) * width) width *= 2;
    }
}

// The tests run in order and later ones override earlier ones: an opaque image may take 16-bit
// colour, a palette form replaces that when the device has it, and four-bit channels are
// considered only if the format is still A8R8G8B8.
uint32_t ChooseTextureFormat(bool hasAlpha, bool paletteImage, uint32_t options, uint32_t formatMask) {
    uint32_t format = TEXFMT_A8R8G8B8;
    if (!hasAlpha && (formatMask & TEXFMT_R5G6B5) && !(options & TEXFLAG_PREFER_A8R8G8B8))
        format = TEXFMT_R5G6B5;
    if (paletteImage && (formatMask & TEXFMT_PALETTE8)) format = TEXFMT_PALETTE8;
    if (format == TEXFMT_A8R8G8B8 && (formatMask & TEXFMT_A4R4G4B4) &&
        ((options & TEXFLAG_PREFER_A4R4G4B4) || !(formatMask & TEXFMT_A8R8G8B8)))
        format = TEXFMT_A4R4G4B4;
    return format;
}

// Keeps the top bits of each channel without rounding: 0x80FF4020 becomes 0x8F42 in A4R4G4B4 and
// 0xFA04 in R5G6B5. TEXFMT_PALETTE8 must not be passed, since the default case writes four bytes
// per texel. The copies go through memcpy because the byte pointer need not be aligned.
void ConvertToTexels(uint32_t format, const uint32_t* argb, uint8_t* texels, int count) {
    for (int i = 0; i < count; ++i) {
        const uint32_t p = argb[i];
        switch (format) {
            case TEXFMT_A4R4G4B4: {
                const uint16_t t = uint16_t(((p >> 16) & 0xF000) | ((p >> 12) & 0x0F00) |
                                            ((p >> 8) & 0x00F0) | ((p >> 4) & 0x000F));
                std::memcpy(texels + i * 2, &t, 2);
                break;
            }
            case TEXFMT_R5G6B5: {
                const uint16_t t = uint16_t(((p >> 8) & 0xF800) | ((p >> 5) & 0x07E0) | ((p >> 3) & 0x001F));
                std::memcpy(texels + i * 2, &t, 2);
                break;
            }
            default: std::memcpy(texels + i * 4, &p, 4); break;
        }
    }
}

// Bits dropped by ConvertToTexels come back as zeros, so a round trip can darken a colour: 0xFA04
// in R5G6B5 gives 0xFFF84020, and white gives 0xFFF8FCF8.
void ConvertFromTexels(uint32_t format, const uint8_t* texels, const D3DPalette* palette, uint32_t* argb,
                       int count) {
    for (int i = 0; i < count; ++i) {
        uint32_t out = 0;
        switch (format) {
            case TEXFMT_A4R4G4B4: {
                uint16_t t;
                std::memcpy(&t, texels + i * 2, 2);
                // Each nibble goes back to the top of its channel; the alpha nibble is kept
                // (times 17), since translucent pixels would otherwise come back opaque.
                out = (uint32_t((t >> 12) * 17) << 24) | (uint32_t((t >> 8) & 15) << 20) |
                      (uint32_t((t >> 4) & 15) << 12) | (uint32_t(t & 15) << 4);
                break;
            }
            case TEXFMT_R5G6B5: {
                uint16_t t;
                std::memcpy(&t, texels + i * 2, 2);
                out = 0xFF000000u | (uint32_t(t & 0xF800) << 8) | (uint32_t(t & 0x07E0) << 5) |
                      (uint32_t(t & 0x001F) << 3);
                break;
            }
            case TEXFMT_PALETTE8: {
                // Without a palette each index reads as 0, a clear pixel. The flags byte of an
                // entry carries its alpha, as Build stores it there.
                const PALETTEENTRY e = palette ? palette->entries[texels[i]] : PALETTEENTRY{};
                out = (uint32_t(e.peFlags) << 24) | (uint32_t(e.peRed) << 16) | (uint32_t(e.peGreen) << 8) |
                      e.peBlue;
                break;
            }
            default: std::memcpy(&out, texels + i * 4, 4); break;
        }
        argb[i] = out;
    }
}

// Sizes four kinds of piece: the regular one, the last column, the last row and the corner where
// they meet. Where the device's limits allow, a 300 by 300 image gets a 256 by 256 piece, a 64 by
// 256 one at its right, a 256 by 64 one below and a 64 by 64 corner. Existing pieces and their
// textures are dropped.
void TextureSet::LayOutPieces(int imageWidth, int imageHeight) {
    mPieceWidth = imageWidth;
    mPieceHeight = imageHeight;
    ChooseTextureSize(mPieceWidth, mPieceHeight, false, mOptions);
    // An image smaller than the piece size leaves itself as the remainder: 200 in a piece of 256
    // gives 200, so its single piece is sized as a last column.
    const int restW = imageWidth % mPieceWidth, restH = imageHeight % mPieceHeight;
    int lastColW = mPieceWidth, lastColH = mPieceHeight;
    if (restW != 0) {
        lastColW = restW;
        ChooseTextureSize(lastColW, lastColH, true, mOptions);
    }
    int lastRowW = mPieceWidth, lastRowH = mPieceHeight;
    if (restH != 0) {
        lastRowH = restH;
        ChooseTextureSize(lastRowW, lastRowH, true, mOptions);
    }
    // The corner starts from the last column's width and the last row's height, then goes through
    // the limits again because that pair may break the aspect ratio.
    int cornerW = lastColW, cornerH = lastRowH;
    ChooseTextureSize(cornerW, cornerH, true, mOptions);

    // Rounds up so that a partly filled piece counts: (300 + 255) / 256 is 2.
    mAcross = (imageWidth + mPieceWidth - 1) / mPieceWidth;
    mDown = (imageHeight + mPieceHeight - 1) / mPieceHeight;
    mPieces.clear();
    mPieces.resize(size_t(mAcross) * mDown);
    for (int r = 0; r < mDown; ++r)
        for (int c = 0; c < mAcross; ++c) {
            Piece& p = PieceAt(c, r);
            p.width = mPieceWidth;
            p.height = mPieceHeight;
            const bool lastCol = c == mAcross - 1 && restW != 0;
            const bool lastRow = r == mDown - 1 && restH != 0;
            if (lastCol && lastRow) {
                p.width = cornerW;
                p.height = cornerH;
            } else if (lastCol) {
                p.width = lastColW;
                p.height = lastColH;
            } else if (lastRow) {
                p.width = lastRowW;
                p.height = lastRowH;
            }
        }
    // These turn image coordinates of 0 to 1 into units of regular pieces: 300 / 256 is about
    // 1.17, so the right edge lies in the second column. A value of 1 or less means a single piece
    // across, of which 200 / 256 shows the used share.
    mScaleX = float(imageWidth) / float(mPieceWidth);
    mScaleY = float(imageHeight) / float(mPieceHeight);
}

// A format of 0, left by a Build that gave up or by none having run, asks for a build whatever
// else matches.
bool TextureSet::NeedsBuild(const MemoryImage& image) const {
    return mFormat == 0 || image.GetWidth() != mImageWidth || image.GetHeight() != mImageHeight ||
           image.mPixelVersion != mPixelVersion || image.mTextureFlags != mOptions;
}

// The format and the image size stay as they were; it is the empty piece list that makes Build lay
// the grid out again.
void TextureSet::ReleaseTextures() {
    mPieces.clear();
    mPalette.reset();
    mTextureBytes = 0;
}

void TextureSet::Build(D3DDevice* device, MemoryImage* image) {
    image->FreeSoftwareCaches();
    // Must come before the format is chosen, which reads the transparency flags.
    image->AnalyseAlpha();
    RendererValues& r = Renderer();
    const bool paletteImage = image->HasPaletteForm();
    uint32_t format = ChooseTextureFormat(image->mHasTransparent || image->mHasTranslucent, paletteImage,
                                          image->mTextureFlags, r.formatMask);
    if (format == TEXFMT_PALETTE8) {
        auto palette = std::make_unique<D3DPalette>();
        const uint32_t* colors = image->PeekPalette();
        for (int i = 0; i < 256; ++i)
            palette->entries[i] = {uint8_t(colors[i] >> 16), uint8_t(colors[i] >> 8), uint8_t(colors[i]),
                                   uint8_t(colors[i] >> 24)};
        mPalette = std::move(palette);
    }
    const int w = image->GetWidth(), h = image->GetHeight();
    // When only the pixels have changed, the grid and its textures are kept and just their
    // contents are uploaded again.
    if (w != mImageWidth || h != mImageHeight || format != mFormat || image->mTextureFlags != mOptions ||
        mPieces.empty()) {
        ReleaseTextures();
        if (format == TEXFMT_PALETTE8 && !mPalette) format = TEXFMT_A8R8G8B8;
        mOptions = image->mTextureFlags;
        LayOutPieces(w, h);
        // A draw leaves its last texture bound to stage 0. That texture may have just been
        // released, so the stage is cleared before new ones are made.
        RecordD3DError(device->SetTexture(0, nullptr), "SetTexture NULL");
        for (Piece& p : mPieces) {
            if (w <= 0 || h <= 0 || p.width > r.maxTextureWidth || p.height > r.maxTextureHeight) {
                // Giving up with format 0 makes NeedsBuild true, so a later check asks for another
                // build.
                mFormat = 0;
                return;
            }
            p.texture = std::make_unique<D3DTexture>(p.width, p.height, TexelFormatFor(format));
            if (mPalette) p.texture->SetPalette(mPalette.get());
            mTextureBytes += p.width * p.height * TexelSize(format);
        }
        if (mPalette) mTextureBytes += 1024;
    } else if (mPalette) {
        for (Piece& p : mPieces) p.texture->SetPalette(mPalette.get());
    }
    // Upload reads the format, the image size and the source palette from these fields, so they
    // are set before the first piece is filled.
    mFormat = format;
    mImageWidth = w;
    mImageHeight = h;
    const uint32_t* pixels = image->PeekPixels();
    const uint8_t* indices = paletteImage ? image->PeekIndices() : nullptr;
    mSourcePalette = paletteImage ? image->PeekPalette() : nullptr;
    if (!pixels && !indices) {
        mFormat = 0;
        return;
    }
    for (int row = 0; row < mDown; ++row)
        for (int col = 0; col < mAcross; ++col) Upload(PieceAt(col, row), col, row, pixels, indices);
    mPixelVersion = image->mPixelVersion;
}

// Needs at least one of the two sources, which Build has checked. False means the lock or unlock
// failed; after a failed lock nothing has been written.
bool TextureSet::Upload(Piece& piece, int column, int row, const uint32_t* pixels, const uint8_t* indices) {
    void* bits = nullptr;
    int pitch = 0;
    if (RecordD3DError(piece.texture->Lock(&bits, &pitch), "Lock Texture")) return false;
    uint8_t* out = static_cast<uint8_t*>(bits);
    const int x0 = column * mPieceWidth, y0 = row * mPieceHeight;
    // The last piece is often wider than the picture left for it: at 300 wide, column 1 starts at
    // 256 and takes min(64, 44) = 44 texels per row.
    const int w = std::min(piece.width, mImageWidth - x0);
    const int h = std::min(piece.height, mImageHeight - y0);
    for (int y = 0; y < h; ++y) {
        // Rows are stepped by the pitch the lock returned, which may be larger than the row's
        // texels.
        uint8_t* dst = out + size_t(y) * pitch;
        const size_t src = size_t(y0 + y) * mImageWidth + x0;
        if (mFormat == TEXFMT_PALETTE8) {
            std::memcpy(dst, indices + src, size_t(w));
        } else if (pixels) {
            ConvertToTexels(mFormat, pixels + src, dst, w);
        } else {
            // A palette image without its pixels: colours from the palette.
            std::vector<uint32_t> line(static_cast<size_t>(w));
            for (int i = 0; i < w; ++i) line[i] = mSourcePalette[indices[src + i]];
            ConvertToTexels(mFormat, line.data(), dst, w);
        }
    }
    // Runs while the texture is still locked and fills what the picture left over, such as columns
    // 44 to 63 of a 64 wide piece.
    RepeatLastColumnAndRow(out, pitch, w, h, piece.width, piece.height, TexelSize(mFormat));
    return !RecordD3DError(piece.texture->Unlock(), "Texture Unlock");
}

// The buffer must hold image width times height pixels, stored row by row. A missing texture or
// failed lock ends the copy with false, and pieces already read stay in the buffer. The repeated
// texels beyond the picture are not copied.
bool TextureSet::ReadBack(uint32_t* pixels) const {
    for (int row = 0; row < mDown; ++row)
        for (int col = 0; col < mAcross; ++col) {
            const Piece& piece = mPieces[size_t(row) * mAcross + col];
            void* bits = nullptr;
            int pitch = 0;
            if (!piece.texture || RecordD3DError(piece.texture->Lock(&bits, &pitch), "Lock Texture"))
                return false;
            const int x0 = col * mPieceWidth, y0 = row * mPieceHeight;
            const int w = std::min(piece.width, mImageWidth - x0);
            const int h = std::min(piece.height, mImageHeight - y0);
            for (int y = 0; y < h; ++y)
                ConvertFromTexels(mFormat, static_cast<const uint8_t*>(bits) + size_t(y) * pitch,
                                  mPalette.get(), pixels + size_t(y0 + y) * mImageWidth + x0, w);
            piece.texture->Unlock();
        }
    return true;
}

Rect TextureSet::PartInside(const Rect& source) const {
    return source.Intersection(Rect(0, 0, mImageWidth, mImageHeight));
}

// Walks the source piece by piece and draws one quad for each. On a 300 wide image with pieces of
// 256, a source from 200 to 300 becomes a quad of 56 and one of 44.
void TextureSet::DrawRect(D3DDevice* device, float x, float y, const Rect& requested, uint32_t color) {
    // Only the part of the source inside the image is drawn, where it would have been.
    const Rect source = PartInside(requested);
    if (mPieces.empty() || source.mWidth <= 0 || source.mHeight <= 0) return;
    // A source starting at -10 is cut to start at 0, so the drawing moves right by 10 and the
    // visible part keeps its place.
    x += float(source.mX - requested.mX);
    y += float(source.mY - requested.mY);
    float rowY = y;
    int sy = source.mY;
    const int bottom = source.mY + source.mHeight, right = source.mX + source.mWidth;
    while (sy < bottom) {
        // Dividing by the regular size finds the piece, because only the last column and row
        // differ in size and nothing follows them.
        const int row = sy / mPieceHeight;
        const int localY = sy - row * mPieceHeight;
        const int h = std::min(bottom - sy, mPieceHeight - localY);
        float colX = x;
        int sx = source.mX;
        while (sx < right) {
            const int col = sx / mPieceWidth;
            const int localX = sx - col * mPieceWidth;
            const int w = std::min(right - sx, mPieceWidth - localX);
            Piece& piece = PieceAt(col, row);
            // Coordinates are divided by this piece's own size, not the regular one: 44 texels in
            // a 64 wide last piece end at 0.6875.
            const float u0 = float(localX) / float(piece.width), v0 = float(localY) / float(piece.height);
            const float u1 = float(localX + w) / float(piece.width);
            const float v1 = float(localY + h) / float(piece.height);
            // Direct3D of this kind puts pixel centres on whole coordinates, so half a pixel is
            // taken off to line texels up with pixels.
            const float left = colX - 0.5f, top = rowY - 0.5f;
            const D3DTLVERTEX quad[4] = {
                Vertex(left, top, u0, v0, color), Vertex(left, top + h, u0, v1, color),
                Vertex(left + w, top, u1, v0, color), Vertex(left + w, top + h, u1, v1, color)};
            RecordD3DError(device->SetTexture(0, piece.texture.get()), "SetTexture gTexture");
            RecordD3DError(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX_ALL, quad, 4, 0),
                           "DrawPrimitive (Tri) 1");
            colX += float(w);
            sx += w;
        }
        rowY += float(h);
        sy += h;
    }
}

// Splits the source as DrawRect does, but sends each quad's corners through the matrix.
// Neighbouring quads compute their shared corners from the same positions, so they meet along the
// seam.
void TextureSet::DrawTransformed(D3DDevice* device, const Matrix3x3& matrix, const Rect& requested,
                                 uint32_t color, const Rect* clip, float x, float y, bool centred) {
    const Rect source = PartInside(requested);
    if (mPieces.empty() || source.mWidth <= 0 || source.mHeight <= 0) return;
    // The centre stays the requested rectangle's; the part inside keeps its place in it.
    const float originX =
        (centred ? 0.5f - float(requested.mWidth) / 2.0f : 0.0f) + float(source.mX - requested.mX);
    // When centred, the 0.5 here offsets the half pixel taken off after the matrix: with an
    // identity matrix a height of 10 runs from y - 5 to y + 5.
    const float originY =
        (centred ? 0.5f - float(requested.mHeight) / 2.0f : 0.0f) + float(source.mY - requested.mY);
    const int bottom = source.mY + source.mHeight, right = source.mX + source.mWidth;
    float py = originY;
    for (int sy = source.mY; sy < bottom;) {
        const int row = sy / mPieceHeight, localY = sy - row * mPieceHeight;
        const int h = std::min(bottom - sy, mPieceHeight - localY);
        float px = originX;
        for (int sx = source.mX; sx < right;) {
            const int col = sx / mPieceWidth, localX = sx - col * mPieceWidth;
            const int w = std::min(right - sx, mPieceWidth - localX);
            Piece& piece = PieceAt(col, row);
            const float u0 = float(localX) / float(piece.width), v0 = float(localY) / float(piece.height);
            const float u1 = float(localX + w) / float(piece.width);
            const float v1 = float(localY + h) / float(piece.height);
            // The offset x, y is added after the matrix, so it is not rotated or scaled.
            auto corner = [&](float cx, float cy, float u, float v) {
                const Vector2 p = matrix.TransformPoint({cx, cy});
                return Vertex(p.x + x - 0.5f, p.y + y - 0.5f, u, v, color);
            };
            const D3DTLVERTEX tl = corner(px, py, u0, v0), bl = corner(px, py + h, u0, v1);
            const D3DTLVERTEX br = corner(px + w, py + h, u1, v1), tr = corner(px + w, py, u1, v0);
            RecordD3DError(device->SetTexture(0, piece.texture.get()), "SetTexture gTexture");
            bool outside = false;
            if (clip) {
                // One corner outside is enough to take the clipping path. If all four are inside,
                // so is the whole quad, since the clip rectangle is convex. The right and bottom
                // edges count as outside.
                for (const D3DTLVERTEX* v : {&tl, &bl, &br, &tr})
                    if (v->sx < clip->mX || v->sy < clip->mY || v->sx >= clip->mX + clip->mWidth ||
                        v->sy >= clip->mY + clip->mHeight)
                        outside = true;
            }
            if (outside) {
                VertexBatch polygon;
                // The polygon goes round the outline, whereas the strip below needs the corners in
                // zigzag order.
                polygon.Add(tl);
                polygon.Add(bl);
                polygon.Add(br);
                polygon.Add(tr);
                DrawClippedPolygon(device, polygon, float(clip->mX), float(clip->mY),
                                   float(clip->mX + clip->mWidth), float(clip->mY + clip->mHeight));
            } else {
                const D3DTLVERTEX strip[4] = {tl, bl, tr, br};
                RecordD3DError(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, D3DFVF_TLVERTEX_ALL, strip, 4, 0),
                               "DrawPrimitive (Tri) 3");
            }
            px += float(w);
            sx += w;
        }
        py += float(h);
        sy += h;
    }
}

// Texture coordinates run from 0 to 1 over the whole image, not over a piece. An image in one
// piece is drawn in batches; otherwise each triangle is cut along the piece borders and every part
// drawn from its own texture.
void TextureSet::DrawTriangles(D3DDevice* device, const TriVertexTriangle* triangles, int count,
                               uint32_t defaultColor, float x, float y) {
    if (mPieces.empty() || count <= 0) return;
    auto vertex = [&](const ClipVertex& v) {
        // A vertex colour of 0 means none was given, so it takes the default. Positions are only
        // moved by x and y; no half pixel is taken off here.
        return Vertex(v.x + x, v.y + y, v.u * mScaleX, v.v * mScaleY, v.color ? v.color : defaultColor);
    };
    if (mScaleX <= 1.0f && mScaleY <= 1.0f) {
        RecordD3DError(device->SetTexture(0, mPieces[0].texture.get()), "SetTexture gTexture");
        std::vector<D3DTLVERTEX> list;
        // At most 100 triangles, or 300 vertices, go in one call: 250 triangles take calls of 100,
        // 100 and 50.
        for (int first = 0; first < count; first += 100) {
            const int n = std::min(100, count - first);
            list.clear();
            for (int t = first; t < first + n; ++t)
                for (const ClipVertex& v : triangles[t].v) list.push_back(vertex(v));
            RecordD3DError(device->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_TLVERTEX_ALL, list.data(),
                                                 uint32_t(list.size()), 0),
                           "DrawPrimitive (TriList)");
        }
        return;
    }
    const Piece& first = mPieces[0];
    for (int t = 0; t < count; ++t) {
        D3DTLVERTEX tri[3];
        float minU = 1e30f, maxU = -1e30f, minV = 1e30f, maxV = -1e30f;
        for (int i = 0; i < 3; ++i) {
            tri[i] = vertex(triangles[t].v[i]);
            minU = std::min(minU, tri[i].tu);
            maxU = std::max(maxU, tri[i].tu);
            minV = std::min(minV, tri[i].tv);
            maxV = std::max(maxV, tri[i].tv);
        }
        // The range of pieces comes from the triangle's bounds in piece units and is clamped to
        // the grid. Rounding up may include a column the triangle does not reach; clipping then
        // leaves nothing to draw.
        const int c0 = std::clamp(int(std::floor(minU)), 0, mAcross - 1);
        const int c1 = std::clamp(int(std::ceil(maxU)), 0, mAcross - 1);
        const int r0 = std::clamp(int(std::floor(minV)), 0, mDown - 1);
        const int r1 = std::clamp(int(std::ceil(maxV)), 0, mDown - 1);
        for (int row = r0; row <= r1; ++row)
            for (int col = c0; col <= c1; ++col) {
                Piece& piece = PieceAt(col, row);
                // The last column can have another width, so its coordinates are rescaled to it.
                // For a 300 by 300 image in pieces of 256 and 64, the right edge at 1.171875
                // becomes 0.171875 * 4 = 0.6875.
                const float su = col == mAcross - 1 ? float(first.width) / float(piece.width) : 1.0f;
                const float sv = row == mDown - 1 ? float(first.height) / float(piece.height) : 1.0f;
                VertexBatch polygon;
                for (D3DTLVERTEX v : tri) {
                    v.tu = (v.tu - float(col)) * su;
                    v.tv = (v.tv - float(row)) * sv;
                    // Clipping runs in texture space: swap position and texture coordinates.
                    std::swap(v.sx, v.tu);
                    std::swap(v.sy, v.tv);
                    polygon.Add(v);
                }
                // Cuts to the 0 to 1 square this piece covers. The screen positions travel as the
                // texture coordinates, so new corners get matching positions.
                ClipPolygon(polygon, 0.0f, 0.0f, 1.0f, 1.0f);
                if (polygon.Count() < 3) continue;
                // Swaps back before drawing, as the device expects screen positions in sx and sy.
                for (int i = 0; i < polygon.Count(); ++i) {
                    std::swap(polygon[i].sx, polygon[i].tu);
                    std::swap(polygon[i].sy, polygon[i].tv);
                }
                RecordD3DError(device->SetTexture(0, piece.texture.get()), "SetTexture gTexture");
                RecordD3DError(device->DrawPrimitive(D3DPT_TRIANGLEFAN, D3DFVF_TLVERTEX_ALL, polygon.Data(),
                                                     uint32_t(polygon.Count()), 0),
                               "DrawPrimitive (Tri) 4");
            }
    }
}

}  // namespace Plinth
