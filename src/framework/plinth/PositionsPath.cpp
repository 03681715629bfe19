/*
 * Turns the non-zero pixels of an image into an ordered list of points, using the pixel value as
 * the sort key. scan() collects the pixels, the constructor orders them and the transforms rewrite
 * the points in place. Each transform rounds back to whole pixels, so rounding errors can build up
 * over repeated calls.
 */
#include "framework/plinth/PositionsPath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"

namespace zelvo::plinth {

namespace {

// A non-zero pixel: its whole 32-bit value, which decides the order, and the place where it was
// found.
struct Entry {
    uint32_t value;
    Point point;
};

// Adds a half and truncates toward zero, as every stored path point is rounded.
int rounded(float v) { return static_cast<int>(v + 0.5f); }

// Row by row from the top, each row left to right.
std::vector<Entry> scan(Plinth::Image* image) {
    // Drawing into a cleared copy gives pixels that can be read directly, and whatever the draw
    // leaves at 0 yields no point.
    Plinth::MemoryImage copy;
    copy.Allocate(image->mWidth, image->mHeight);
    copy.ClearPixels();
    {
        Plinth::Graphics g(&copy);
        g.DrawImageAt(image, 0, 0);
    }
    const uint32_t* pixels = copy.GetPixels();
    std::vector<Entry> entries;
    if (!pixels) return entries;
    for (int y = 0; y < image->mHeight; ++y)
        for (int x = 0; x < image->mWidth; ++x) {
            const uint32_t value =
                pixels[static_cast<size_t>(y) * static_cast<size_t>(image->mWidth) + static_cast<size_t>(x)];
            if (value != 0) entries.push_back({value, {x, y}});
        }
    return entries;
}

}  // namespace

PositionsPath::PositionsPath(Plinth::Image* image) {
    if (!image) return;
    width_ = image->mWidth;
    height_ = image->mHeight;
    std::vector<Entry> entries = scan(image);
    // A single value gives nothing to sort by, so scan order is kept. An empty list also counts as
    // one value, and front() is then never reached.
    const bool one_value = std::all_of(entries.begin(), entries.end(),
                                       [&](const Entry& e) { return e.value == entries.front().value; });
    if (!one_value) {
        // Points that share a colour come out last-scanned first.
        std::reverse(entries.begin(), entries.end());
        // The sort must be stable to keep the reversal among equals: values 5, 3, 5 scanned at A,
        // B, C come out as B, C, A.
        std::stable_sort(entries.begin(), entries.end(),
                         [](const Entry& a, const Entry& b) { return a.value < b.value; });
    }
    for (const Entry& e : entries) points_.push_back(e.point);
}

void PositionsPath::translate(Point offset) {
    for (Point& p : points_) {
        p.x = rounded(static_cast<float>(p.x) + static_cast<float>(offset.x));
        p.y = rounded(static_cast<float>(p.y) + static_cast<float>(offset.y));
    }
}

// The angle is in radians, and as y grows downwards a positive one turns clockwise on screen: a
// quarter turn about the origin takes (10, 0) to (0, 10).
void PositionsPath::rotate(float angle, Point centre) {
    const float s = std::sin(angle);
    const float c = std::cos(angle);
    const float cx = static_cast<float>(centre.x);
    const float cy = static_cast<float>(centre.y);
    for (Point& p : points_) {
        const float dx = static_cast<float>(p.x) - cx;
        const float dy = static_cast<float>(p.y) - cy;
        p.x = rounded(cx + dx * c - s * dy);
        p.y = rounded(cy + dy * c + s * dx);
    }
}

void PositionsPath::scale(float sx, float sy, Point centre) {
    const float cx = static_cast<float>(centre.x);
    const float cy = static_cast<float>(centre.y);
    for (Point& p : points_) {
        // Only the distance from the centre is scaled: x 14 about 10 with a factor of 1.5 becomes
        // 10 + 6 = 16.
        p.x = rounded(cx + sx * (static_cast<float>(p.x) - cx));
        p.y = rounded(cy + sy * (static_cast<float>(p.y) - cy));
    }
}

// The far edges count as inside, so origin 0 and size 10 accept 0 to 10. A path without points is
// inside any area.
bool PositionsPath::inside(Point origin, Point size) const {
    return std::all_of(points_.begin(), points_.end(), [&](const Point& p) {
        return origin.x <= p.x && p.x <= origin.x + size.x && origin.y <= p.y && p.y <= origin.y + size.y;
    });
}

}  // namespace zelvo::plinth
