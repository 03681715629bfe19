#pragma once
#include <cstdint>

namespace Plinth {

// A colour as four ints, 0..255 by convention; nothing clamps them.
class Color {
public:
    int mRed = 0;
    int mGreen = 0;
    int mBlue = 0;
    int mAlpha = 255;

    constexpr Color() = default;
    // 0xAARRGGBB; a top byte of 0 means opaque so that plain 0xRRGGBB words work.
    constexpr explicit Color(uint32_t packed)
        : mRed((packed >> 16) & 0xFF),
          mGreen((packed >> 8) & 0xFF),
          mBlue(packed & 0xFF),
          mAlpha((packed >> 24) == 0 ? 255 : int(packed >> 24)) {}
    constexpr Color(int red, int green, int blue) : mRed(red), mGreen(green), mBlue(blue) {}
    constexpr Color(int red, int green, int blue, int alpha)
        : mRed(red), mGreen(green), mBlue(blue), mAlpha(alpha) {}
    // An entry of a table of RGB triples.
    explicit Color(const int* rgb) : mRed(rgb[0]), mGreen(rgb[1]), mBlue(rgb[2]) {}

    int GetRed() const { return mRed; }
    int GetGreen() const { return mGreen; }
    int GetBlue() const { return mBlue; }
    int GetAlpha() const { return mAlpha; }

    // Packs the low bytes as 0xAARRGGBB.
    uint32_t ToInt() const {
        return (uint32_t(mAlpha & 0xFF) << 24) | (uint32_t(mRed & 0xFF) << 16) |
               (uint32_t(mGreen & 0xFF) << 8) | uint32_t(mBlue & 0xFF);
    }

    // The tint that leaves an image's colours alone.
    static const Color White;
};

inline constexpr Color Color::White{255, 255, 255, 255};

inline bool operator==(const Color& a, const Color& b) {
    return a.mRed == b.mRed && a.mGreen == b.mGreen && a.mBlue == b.mBlue && a.mAlpha == b.mAlpha;
}
inline bool operator!=(const Color& a, const Color& b) { return !(a == b); }

}  // namespace Plinth
