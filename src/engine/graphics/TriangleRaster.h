#pragma once
#include "engine/graphics/Color.h"
#include "engine/graphics/Rect.h"
#include "engine/raster/TriangleRasterizer.h"

namespace Plinth {

class MemoryImage;
class Matrix3x3;

// The rasteriser's entry for images: runs the texture's alpha analysis, then draws the strip
// (triangles (0, 1, 2), (1, 2, 3), ...) clipped to `clip` into pixels of the given pitch in bytes
// and format code. A null texture draws untextured; the draw mode is not consulted.
void RasterizeTriangleStrip(const ClipVertex* vertices, int count, MemoryImage* texture, const Color& color,
                            int mode, const Rect& clip, void* pixels, int pitch, int format, bool smooth,
                            bool vertexColors);

// The four corners of `sourceRect` of `source`, centred on the origin, carried through `matrix`
// and moved to (x, y) in the half-pixel convention: the strip a matrix blit draws.
void MatrixBlitStrip(const Matrix3x3& matrix, float x, float y, const Rect& sourceRect,
                     const MemoryImage& source, ClipVertex strip[4]);

}  // namespace Plinth
