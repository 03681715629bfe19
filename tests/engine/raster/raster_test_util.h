#pragma once
#include <cstdint>
#include <vector>

#include "engine/raster/Rasterizer.h"

namespace raster_test {

inline int32_t Fx(double v) { return static_cast<int32_t>(v * 65536.0); }

// A vertex with only a position (16.16 from pixels).
inline Plinth::FillerVertex At(double x, double y) {
    Plinth::FillerVertex v{};
    v.x = Fx(x);
    v.y = Fx(y);
    return v;
}

// A vertex carrying a packed colour in the filler's 16.16 channel form.
inline Plinth::FillerVertex Colored(double x, double y, uint32_t argb) {
    Plinth::FillerVertex v = At(x, y);
    v.a = static_cast<int32_t>((argb >> 24) << 16);
    v.r = static_cast<int32_t>(((argb >> 16) & 0xFF) << 16);
    v.g = static_cast<int32_t>(((argb >> 8) & 0xFF) << 16);
    v.b = static_cast<int32_t>((argb & 0xFF) << 16);
    return v;
}

// A destination surrounded by a border of sentinel pixels that no draw may touch.
template <typename Pixel>
struct Canvas {
    static constexpr int kBorder = 8;
    int width, height;
    Pixel sentinel;
    std::vector<Pixel> store;

    Canvas(int w, int h, Pixel fill = 0, Pixel guard = static_cast<Pixel>(0xA5C3E1F7u))
        : width(w),
          height(h),
          sentinel(guard),
          store(static_cast<size_t>(w + 2 * kBorder) * (h + 2 * kBorder), guard) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) at(x, y) = fill;
    }
    int stride() const { return width + 2 * kBorder; }
    int pitch() const { return stride() * static_cast<int>(sizeof(Pixel)); }
    Pixel& at(int x, int y) { return store[static_cast<size_t>(y + kBorder) * stride() + x + kBorder]; }
    void* origin() { return &at(0, 0); }
    bool borderIntact() const {
        for (int y = 0; y < height + 2 * kBorder; ++y)
            for (int x = 0; x < stride(); ++x) {
                const bool inside =
                    x >= kBorder && x < kBorder + width && y >= kBorder && y < kBorder + height;
                if (!inside && store[static_cast<size_t>(y) * stride() + x] != sentinel) return false;
            }
        return true;
    }
    // Inside pixels that differ from fill, as a row-major mask.
    std::vector<uint8_t> changed(Pixel fill) {
        std::vector<uint8_t> m(static_cast<size_t>(width) * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) m[static_cast<size_t>(y) * width + x] = at(x, y) != fill;
        return m;
    }
};

struct InitTable {
    InitTable() { Plinth::InitSpanFillerTable(); }
};

}  // namespace raster_test
