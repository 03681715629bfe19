#pragma once
// The sprite scene of the display and application benchmarks: 500 discs of 64 x 64 pixels on an
// 800 x 600 screen.
#include <cmath>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace benchscene {

constexpr int kWidth = 800, kHeight = 600, kSprite = 64, kSprites = 500;

// A disc: opaque inside, a translucent rim, clear outside.
inline std::vector<uint32_t> SpritePixels() {
    std::vector<uint32_t> p(kSprite * kSprite);
    for (int y = 0; y < kSprite; ++y)
        for (int x = 0; x < kSprite; ++x) {
            const double d = std::hypot(x - 31.5, y - 31.5);
            const uint32_t a = d < 26 ? 255 : d < 32 ? uint32_t((32 - d) / 6 * 255) : 0;
            p[size_t(y) * kSprite + size_t(x)] =
                (a << 24) | uint32_t((x * 4) << 16) | uint32_t((y * 4) << 8) | 0x60;
        }
    return p;
}

inline std::vector<std::pair<int, int>> Positions() {
    std::mt19937 rng(7);
    std::vector<std::pair<int, int>> at;
    for (int i = 0; i < kSprites; ++i)
        at.emplace_back(int(rng() % (kWidth - kSprite)), int(rng() % (kHeight - kSprite)));
    return at;
}

}  // namespace benchscene
