#pragma once
// Span loops of the software 3-D device eight pixels at a time, for processors with AVX2: the same
// integer forms as the loops of d3d_kernels.cpp, which call these only where WideVectors() holds.
// Each span loop returns how many pixels from the span's start it did; the caller finishes the
// span. Only plain types cross this seam, so that no inline function is built here
// with instructions the rest of the program may not run.
#include <cstdint>

namespace platform::d3d_kernels::avx2 {

// Bilinear samples of an A8R8G8B8 texture of width x height texels at the points (u[i], v[i]).
int BilinearArgb(const uint8_t* bits, int width, int height, const float* u, const float* v, int n,
                 uint32_t* out);
// src blended over an X8R8G8B8 row by its alpha.
int OverX888(uint32_t* row, const uint32_t* src, int n);
// src blended over an R5G6B5 row by its alpha.
int Over565(uint16_t* row, const uint32_t* src, int n);
// R5G6B5 texels widened into an X8R8G8B8 row, sixteen a step.
int Widen565(uint32_t* row, const uint8_t* texels, int n);

// A triangle's three vertex weights at the pixels x, x + 1, ... of a row, for each edge e
// float((rowTerm[e] - dy[e] * (double(px) - x0[e])) * inv), as the triangle loop works them out.
// Fills n rounded up to a multiple of eight: the arrays must have room.
void Barycentrics(const double rowTerm[3], const double dy[3], const double x0[3], double inv, int x, int n,
                  float* l0, float* l1, float* l2);
// a * l0 + b * l1 + c * l2, summed in that order, over n rounded up to a multiple of eight.
void Interpolate(float a, float b, float c, const float* l0, const float* l1, const float* l2, int n,
                 float* out);

}  // namespace platform::d3d_kernels::avx2
