#pragma once
// Channels of 32-bit pixels taken apart by masks and shifts rather than by unpacking bytes: the
// low and high bytes of each half of a pixel (blue and red, or green and alpha) share one pair of
// 16-bit lanes, so a per-pixel weight reaches every channel without lane shuffles.
#if defined(__SSE2__)
#include <emmintrin.h>

namespace Plinth::ChannelPairs {

// Bytes 0 and 2 (blue and red in the usual layout) in the low and high lane of each pair.
inline __m128i RedBlue(__m128i px) { return _mm_and_si128(px, _mm_set1_epi32(0x00FF00FF)); }
// Bytes 1 and 3 (green and alpha).
inline __m128i GreenAlpha(__m128i px) { return _mm_srli_epi16(px, 8); }
// A per-pixel value below 2^16 in both lanes of its pixel.
inline __m128i BothLanes(__m128i v32) { return _mm_or_si128(v32, _mm_slli_epi32(v32, 16)); }
// The two pairs back into pixels; each lane must hold a byte.
inline __m128i Join(__m128i rb, __m128i ga) { return _mm_or_si128(rb, _mm_slli_epi16(ga, 8)); }
// a * f / 255 per pixel, exactly, for a and f (one per 32-bit lane) at most 255.
inline __m128i ScaleBy255(__m128i a32, __m128i f32) {
    const __m128i x = _mm_mullo_epi16(a32, f32);  // at most 65025, the high halves stay 0
    return _mm_srli_epi32(_mm_add_epi32(_mm_add_epi32(x, _mm_set1_epi32(1)), _mm_srli_epi32(x, 8)), 8);
}

}  // namespace Plinth::ChannelPairs
#endif
