#pragma once
#include <cstdint>

// The smooth stretch's growing passes and its display words eight pixels at a time, for
// processors with AVX2: the same forms as the four-pixel steps of StretchRows.cpp and
// DDImageSurfaceBlit.cpp. Each returns how many pixels from the row's start it did (a multiple
// of eight); the caller finishes the row.
namespace Plinth::StretchRows::Avx2 {

int GrowColumns(uint16_t* out, const uint32_t* in, const int* from0, const int* from1, const uint16_t* w0,
                const uint16_t* w1, int n);
int GrowRows(uint32_t* out, const uint16_t* h0, const uint16_t* h1, int w0, int w1, int n);
// One shrinking source row: each of n cells (four 32-bit channel sums, blue first) the sum of its
// pairs [start[j], start[j + 1]) of source pixels from0/from1 by weights (low and high 16 bits).
// True when it did them (false only when built without AVX2).
bool ShrinkColumns(int* cells, const uint32_t* in, const int* start, const int* from0, const int* from1,
                   const int* weights, int n);
int ToBytes(uint32_t* out, const uint32_t* in, int n, bool blueHigh);

}  // namespace Plinth::StretchRows::Avx2
