#pragma once
#include "engine/graphics/Color.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/Rect.h"

namespace Plinth {

class MemoryImage;

// The software triangle rasteriser's entry as the transformed and triangle blits call it: a strip
// of vertices (triangles (0, 1, 2), (1, 2, 3), ...), the texture or null, the tint, the draw mode,
// the clip, the destination pixels with their pitch in bytes and format code, bilinear sampling
// and vertex colours.
using TriangleStripRasterizer = void (*)(const TriVertex* vertices, int count,
                                         MemoryImage* texture, const Color& color, int mode,
                                         const Rect& clip, void* pixels, int pitch, int format,
                                         bool smooth, bool vertexColors);

// The rasteriser installs itself here; until it does, transformed and triangle blits draw nothing.
void SetTriangleStripRasterizer(TriangleStripRasterizer rasterizer);
TriangleStripRasterizer GetTriangleStripRasterizer();

}  // namespace Plinth
