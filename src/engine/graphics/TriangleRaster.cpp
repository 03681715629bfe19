#include "engine/graphics/TriangleRaster.h"

#include "engine/graphics/MemoryImage.h"
#include "engine/raster/Rasterizer.h"

namespace Plinth {

void RasterizeTriangleStrip(const ClipVertex* vertices, int count, MemoryImage* texture,
                            const Color& color, int, const Rect& clip, void* pixels, int pitch,
                            int format, bool smooth, bool vertexColors) {
    RasterTexture view{};
    if (texture) {
        texture->AnalyseAlpha();
        view = RasterTexture{texture->GetPixels(), texture->mWidth, texture->mHeight,
                             texture->mHasTransparent, texture->mHasTranslucent};
    }
    RasterizeStrip(vertices, count, texture ? &view : nullptr,
                   RasterTint{color.mRed, color.mGreen, color.mBlue, color.mAlpha},
                   RasterRect{clip.mX, clip.mY, clip.mWidth, clip.mHeight}, pixels, pitch, format,
                   smooth, vertexColors);
}

}  // namespace Plinth
