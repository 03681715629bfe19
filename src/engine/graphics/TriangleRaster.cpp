/*
 * Passes textured or plain triangle strips to the software rasterizer and builds the strip for a
 * matrix-transformed image part. RasterizeTriangleStrip repacks engine types into the rasterizer's
 * own, while MatrixBlitStrip only fills four vertices and draws nothing.
 */
#include "engine/graphics/TriangleRaster.h"

#include "engine/graphics/MemoryImage.h"
#include "engine/raster/Rasterizer.h"
#include "engine/util/Matrix.h"

namespace Plinth {

void RasterizeTriangleStrip(const ClipVertex* vertices, int count, MemoryImage* texture, const Color& color,
                            int, const Rect& clip, void* pixels, int pitch, int format, bool smooth,
                            bool vertexColors) {
    RasterTexture view{};
    if (texture) {
        // The analysis has to run before the transparency flags are copied into the view.
        texture->AnalyseAlpha();
        view = RasterTexture{texture->GetPixels(), texture->mWidth, texture->mHeight,
                             texture->mHasTransparent, texture->mHasTranslucent};
    }
    RasterizeStrip(vertices, count, texture ? &view : nullptr,
                   RasterTint{color.mRed, color.mGreen, color.mBlue, color.mAlpha},
                   RasterRect{clip.mX, clip.mY, clip.mWidth, clip.mHeight}, pixels, pitch, format, smooth,
                   vertexColors);
}

// Places the source rectangle's centre at x, y after the matrix. The image's sides must not be
// zero, as they are divisors: a part from 40 to 60 of a 100 wide image gets 0.4 to 0.6.
void MatrixBlitStrip(const Matrix3x3& matrix, float x, float y, const Rect& sourceRect,
                     const MemoryImage& source, ClipVertex strip[4]) {
    const float hw = float(sourceRect.mWidth) / 2, hh = float(sourceRect.mHeight) / 2;
    const float u0 = float(sourceRect.mX) / float(source.mWidth);
    const float u1 = float(sourceRect.mX + sourceRect.mWidth) / float(source.mWidth);
    const float v0 = float(sourceRect.mY) / float(source.mHeight);
    const float v1 = float(sourceRect.mY + sourceRect.mHeight) / float(source.mHeight);
    // Zigzag order, so the four corners form two triangles of a strip.
    const float corners[4][4] = {{-hw, -hh, u0, v0}, {hw, -hh, u1, v0}, {-hw, hh, u0, v1}, {hw, hh, u1, v1}};
    for (int k = 0; k < 4; ++k) {
        const Vector2 p = matrix.TransformPoint(Vector2{corners[k][0], corners[k][1]});
        strip[k] = ClipVertex{p.x + x - 0.5f, p.y + y - 0.5f, corners[k][2], corners[k][3], 0xFFFFFFFF};
    }
}

}  // namespace Plinth
