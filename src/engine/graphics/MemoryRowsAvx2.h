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
void AddAmountsRows(uint32_t* out, size_t outStride, const uint32_t* amounts, size_t inStride, int n,
                    int rows);

}  // namespace Plinth::MemoryRows::Avx2
