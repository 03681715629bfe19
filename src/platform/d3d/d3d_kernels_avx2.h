#pragma once
// Span loops of the software 3-D device eight pixels at a time, for processors with AVX2: the same
// integer forms as the loops of d3d_kernels.cpp, which call these only where WideSpans() holds.
// Each returns how many pixels from the span's start it did (a multiple of eight); the caller
// finishes the span. Only plain types cross this seam, so that no inline function is built here
// with instructions the rest of the program may not run.
#include <cstdint>

namespace platform::d3d_kernels::avx2 {

// Bilinear samples of an A8R8G8B8 texture of width x height texels at the points (u[i], v[i]).
int BilinearArgb(const uint8_t* bits, int width, int height, const float* u, const float* v, int n,
                 uint32_t* out);
// src blended over an X8R8G8B8 row by its alpha.
int OverX888(uint32_t* row, const uint32_t* src, int n);
// R5G6B5 texels widened into an X8R8G8B8 row.
int Widen565(uint32_t* row, const uint8_t* texels, int n);

}  // namespace platform::d3d_kernels::avx2
