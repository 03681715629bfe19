#pragma once
// The software triangle rasteriser's entry over plain types: a texture view, a tint and a clip
// rectangle, so that any image class can hand its pixels over in a few lines.
#include <cstdint>

#include "engine/raster/SpanFillers.h"
#include "engine/raster/TriangleRasterizer.h"

namespace Plinth {

// Destination pixel formats.
enum : int {
    RASTER_FORMAT_8888 = 0x8888,
    RASTER_FORMAT_888 = 0x888,
    RASTER_FORMAT_565 = 0x565,
    RASTER_FORMAT_555 = 0x555,
};

// A texture to sample: width * height texels 0xAARRGGBB, rows of exactly width texels, and
// whether some texel has alpha 0 (transparent) or an alpha other than 0 and 255 (translucent).
struct RasterTexture {
    const uint32_t* pixels;
    int width;
    int height;
    bool transparentPixels;
    bool translucentPixels;
};

struct RasterTint {
    int red;
    int green;
    int blue;
    int alpha;
};

struct RasterRect {
    int x;
    int y;
    int width;
    int height;
};

// The table group of a destination format, or -1 for a format the rasteriser cannot write.
int FillerGroupForFormat(int format);

// The feature bits of one draw.
int FillerBitsFor(const RasterTexture* texture, const RasterTint& tint, bool smooth, bool vertexColors);

// An image-facing entry runs the texture's alpha analysis first (also when the strip is too short
// to draw), then hands over its pixels, size and two alpha flags as a RasterTexture; the draw
// mode is not consulted here.
//
// Draws the strip's count - 2 triangles, each clipped to the clip rectangle, into pixels of the
// given format and row pitch in bytes. A null texture draws untextured (vertex colours only).
// The clip rectangle must lie inside the destination; its last column and row stay unwritten.
void RasterizeStrip(const ClipVertex* vertices, int count, const RasterTexture* texture,
                    const RasterTint& tint, const RasterRect& clip, void* pixels, int pitch, int format,
                    bool smooth, bool vertexColors);

}  // namespace Plinth
