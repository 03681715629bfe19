#pragma once
#include <cstddef>
#include <cstdint>

// The memory-image row kernels eight pixels at a time, for processors with AVX2: the same forms
// as the four-pixel kernels of MemoryImageBlit.cpp. Each returns how many pixels from the row's
// start it did (a multiple of eight); the caller finishes the row.
namespace Plinth::MemoryRows::Avx2 {

int OverOpaque(uint32_t* out, const uint32_t* in, int n);
// tint: alpha, red, green, blue.
int TintedOverOpaque(uint32_t* out, const uint32_t* in, int n, const uint32_t tint[4]);
int AddAmounts(uint32_t* out, const uint32_t* amounts, int n);

// Whole rectangles of `rows` rows of n pixels, each row `outStride` or `inStride` words after the
// one before, the last pixels of a row taken through masks: the same forms, one call a blit.
void OverOpaqueRows(uint32_t* out, size_t outStride, const uint32_t* in, size_t inStride, int n, int rows);
// Additive rows pass over each row's clear ends: `spans` holds two words a row (the first pixel
// that adds something and one past the last, counted from column `column` of the source).
void AddAmountsRows(uint32_t* out, size_t outStride, const uint32_t* amounts, size_t inStride, int n,
                    int rows, const uint32_t* spans, int column);

// A normal rotated draw's row of n steps from pixels (width `stride` words): step i samples at
// 16.16 (u + i * du, v + i * dv), texel (column + (u >> 16), row + (v >> 16)) and its right and
// lower neighbours, every one inside the source; the per-pixel form of MemoryImageBlit.cpp.
// Returns how many steps it did (a multiple of eight); `drew` is set when one showed anything.
int RotatedRow(uint32_t* out, const uint32_t* pixels, int stride, int column, int row, int u, int v, int du,
               int dv, int n, bool& drew);

}  // namespace Plinth::MemoryRows::Avx2
