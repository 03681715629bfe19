#pragma once
#include <cstdint>

// The memory-image row kernels eight pixels at a time, for processors with AVX2: the same forms
// as the four-pixel kernels of MemoryImageBlit.cpp. Each returns how many pixels from the row's
// start it did (a multiple of eight); the caller finishes the row.
namespace Plinth::MemoryRows::Avx2 {

int OverOpaque(uint32_t* out, const uint32_t* in, int n);
// tint: alpha, red, green, blue.
int TintedOverOpaque(uint32_t* out, const uint32_t* in, int n, const uint32_t tint[4]);
int AddAmounts(uint32_t* out, const uint32_t* amounts, int n);

}  // namespace Plinth::MemoryRows::Avx2
