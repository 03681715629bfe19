#pragma once
// Rasterising the device's primitives with the span loops of d3d_kernels.h.
#include <cstddef>
#include <cstdint>

#include "platform/d3d/d3d_kernels.h"

namespace platform::d3d_kernels {

// What one draw call needs, looked up once.
struct Raster {
    uint8_t* pixels = nullptr;
    ptrdiff_t pitch = 0;
    int vx1 = 0, vy1 = 0, vx2 = 0, vy2 = 0;  // viewport, right and bottom exclusive
    BlendFn blend = nullptr;
    uint32_t srcBlend = 0, destBlend = 0;
    bool textured = false;
    bool linear = false;
    TexView tex;
    SampleFn sample = nullptr;       // with the draw's filter
    SampleFn samplePoint = nullptr;  // lines always sample the nearest texel
    RowFn readRow = nullptr;
    OpaqueRowFn opaqueRow = nullptr;  // for an opaque 16-bit texture replacing or blended over
    bool colorTexels = false;         // the texels are 0xAARRGGBB words, blendable in place
    uint32_t alphaOp = 0, colorOp = 0;
    bool wide = false;  // the eight-pixel loops may run
    uint32_t palette[256];

    void* Row(int y) const { return pixels + ptrdiff_t(y) * pitch; }
    void Blend(int x, int y, const uint32_t* src, int n) const {
        blend(Row(y), x, src, n, srcBlend, destBlend);
    }
};

// Draws a four-vertex strip straight from the texture when it is an axis-aligned quad whose
// texels map one to one onto pixels; false (nothing drawn) otherwise.
bool FastQuad(const Raster& r, const D3DTLVERTEX* v);
void Triangle(const Raster& r, const D3DTLVERTEX& a, const D3DTLVERTEX& b, const D3DTLVERTEX& c);
// The end pixel is left out, so strips do not draw shared vertices twice.
void Line(const Raster& r, const D3DTLVERTEX& a, const D3DTLVERTEX& b);

}  // namespace platform::d3d_kernels
