#pragma once
#include <cstddef>
#include <cstdint>

// Row kernels of the surface blitters for 32-bit surfaces whose three colour fields are whole
// bytes below a free top byte (X8R8G8B8 and its byte orders), and for R5G6B5 surfaces. Sources are display words:
// premultiplied, in the surface's layout, alpha in the top byte. Each kernel gives exactly the
// one-pixel-at-a-time forms of DDImageSurfaceBlit.cpp (including the top byte they leave), and
// keeps the destination pixel wherever the source shows nothing.
namespace Plinth::SurfaceRows {

// The tint of a row, per byte of the word: `colour[b]` is the tint's colour times its alpha / 255
// for the field in byte b (0 for the top byte); `alpha` the tint's alpha.
struct ByteTint {
    uint16_t colour[4];
    uint32_t alpha;
};

// Source over: clear pixels keep the destination, opaque ones are copied.
void Over(uint32_t* out, const uint32_t* in, int n);
// Tinted source over; an opaque pixel under an opaque tint ignores the destination.
void TintedOver(uint32_t* out, const uint32_t* in, int n, const ByteTint& tint);
// Additive, saturating per field; pixels without colour keep the destination.
void Add(uint32_t* out, const uint32_t* in, int n);
void TintedAdd(uint32_t* out, const uint32_t* in, int n, const ByteTint& tint);

// The eight-pixel steps: how many pixels from the row's start they did (a multiple of eight).
namespace Avx2 {
int Over(uint32_t* out, const uint32_t* in, int n);
// Over on `rows` rows of n pixels, each row `outStride` or `inStride` words after the one before,
// a row's last pixels through masks: one call a blit.
void OverRows(uint32_t* out, size_t outStride, const uint32_t* in, size_t inStride, int n, int rows);
int TintedOver(uint32_t* out, const uint32_t* in, int n, const ByteTint& tint);
int Add(uint32_t* out, const uint32_t* in, int n);
int TintedAdd(uint32_t* out, const uint32_t* in, int n, const ByteTint& tint);
}  // namespace Avx2

// The same four on R5G6B5 surfaces; the display words carry their 565 word in the low half.
// `tint.colour` holds the red, green and blue factors in bytes 2, 1 and 0.
namespace R565 {
void Over(uint16_t* out, const uint32_t* in, int n);
void TintedOver(uint16_t* out, const uint32_t* in, int n, const ByteTint& tint);
void Add(uint16_t* out, const uint32_t* in, int n);
void TintedAdd(uint16_t* out, const uint32_t* in, int n, const ByteTint& tint);
}  // namespace R565

}  // namespace Plinth::SurfaceRows
