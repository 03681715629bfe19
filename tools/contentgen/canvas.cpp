/*
 * Draws anti-aliased shapes into a floating-point picture and packs the result into an image. A
 * shape is a function giving the signed distance from a point to its edge, so shapes combine by
 * plain min, max and abs before a pixel is touched. Fill samples that distance at pixel centres,
 * turns it into coverage and hands the paint's colour to Blend, which composites onto the shared
 * pixel array. Order matters: DropShadow sees only what is already drawn.
 */
#include "canvas.h"

#include <algorithm>
#include <cmath>

namespace contentgen {

namespace {
constexpr float kPi = 3.14159265358979f;
float Clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

// One box-filter pass along rows or columns, the edges repeated.
void BoxBlur(const std::vector<float>& in, std::vector<float>& out, int w, int h, int radius, bool rows) {
    // Repeating the edge keeps the divisor the same everywhere: radius 1 at x = 0 averages samples
    // 0, 0 and 1. The two buffers must differ, or neighbours would read values already blurred.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float sum = 0;
            for (int k = -radius; k <= radius; ++k) {
                const int xx = rows ? std::clamp(x + k, 0, w - 1) : x;
                const int yy = rows ? y : std::clamp(y + k, 0, h - 1);
                sum += in[size_t(yy) * w + xx];
            }
            out[size_t(y) * w + x] = sum / float(2 * radius + 1);
        }
}
}  // namespace

Rgba Hex(uint32_t rgb, float alpha) {
    return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f, alpha};
}

Rgba Mix(const Rgba& x, const Rgba& y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

// Alpha is kept, as the target carries that of c. With k = 0 the black target gets no weight and
// the colour is unchanged.
Rgba Shade(const Rgba& c, float k) {
    const Rgba target = k > 0 ? Rgba{1, 1, 1, c.a} : Rgba{0, 0, 0, c.a};
    return Mix(c, target, std::fabs(k));
}

Rgba Grey(const Rgba& c, float amount) {
    const float l = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
    return Mix(c, {l, l, l, c.a}, amount);
}

Canvas::Canvas(int width, int height)
    : width_(width), height_(height), px_(size_t(width) * height), clip_{0, 0, width, height} {}

void Canvas::Blend(int x, int y, const Rgba& c, float coverage) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    const float sa = Clamp01(c.a * coverage);
    if (sa <= 0) return;
    Rgba& d = at(x, y);
    const float oa = sa + d.a * (1 - sa);
    if (oa <= 0) return;
    // Colours are stored unmultiplied, so each is weighted by its alpha and divided by the total.
    // White at 0.5 over opaque black gives oa = 0.5 + 1 * 0.5 = 1 and a grey of 0.5.
    d.r = (c.r * sa + d.r * d.a * (1 - sa)) / oa;
    d.g = (c.g * sa + d.g * d.a * (1 - sa)) / oa;
    d.b = (c.b * sa + d.b * d.a * (1 - sa)) / oa;
    d.a = oa;
}

void Canvas::Fill(const Sdf& shape, const Paint& paint, int x0, int y0, int x1, int y1) {
    x0 = std::max(0, x0);
    y0 = std::max(0, y0);
    x1 = std::min(width_, x1);
    y1 = std::min(height_, y1);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const float cx = x + 0.5f, cy = y + 0.5f;
            const float d = shape(cx, cy);
            // A pixel centre exactly on the edge gets 0.5; half a pixel inside gives 1 and half a
            // pixel outside gives 0.
            const float coverage = Clamp01(0.5f - d);
            if (coverage > 0) Blend(x, y, paint(cx, cy), coverage);
        }
}

void Canvas::Draw(const Canvas& other, int x, int y) {
    for (int j = 0; j < other.height_; ++j)
        for (int i = 0; i < other.width_; ++i) Blend(x + i, y + j, other.at(i, j), 1.0f);
}

void Canvas::DropShadow(float dx, float dy, int radius, float strength) {
    std::vector<float> alpha(px_.size()), blurred(px_.size());
    for (size_t i = 0; i < px_.size(); ++i) alpha[i] = px_[i].a;
    // Two box passes per axis approximate a gaussian closely enough for a soft shadow.
    for (int pass = 0; pass < 2; ++pass) {
        BoxBlur(alpha, blurred, width_, height_, radius, true);
        // Writing back into alpha lets the second round start from the first one's result and
        // leaves the final blur there.
        BoxBlur(blurred, alpha, width_, height_, radius, false);
    }
    std::vector<Rgba> out(px_.size());
    const int ox = int(std::lround(dx)), oy = int(std::lround(dy));
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            const int sx = x - ox, sy = y - oy;
            float a = 0;
            if (sx >= 0 && sy >= 0 && sx < width_ && sy < height_) a = alpha[size_t(sy) * width_ + sx];
            out[size_t(y) * width_ + x] = {0.08f, 0.06f, 0.04f, a * strength};
        }
    // After the swap px_ holds the shadow and out the original picture, which is then blended on
    // top.
    std::swap(px_, out);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) Blend(x, y, out[size_t(y) * width_ + x], 1.0f);
}

std::unique_ptr<ImageLib::Image> Canvas::ToImage() const {
    auto image = ImageLib::NewImage(size_t(width_), size_t(height_));
    if (!image) return image;
    for (size_t i = 0; i < px_.size(); ++i) {
        const Rgba& c = px_[i];
        auto byte = [](float v) { return uint32_t(std::lround(Clamp01(v) * 255.0f)); };
        // Fully transparent pixels carry no colour, so equal pictures give equal bytes.
        image->bits[i] = c.a <= 0 ? 0u : (byte(c.a) << 24) | (byte(c.r) << 16) | (byte(c.g) << 8) | byte(c.b);
        // A faint alpha such as 0.001 passes the test above but rounds to 0, so its colour bits
        // are cleared here.
        if ((image->bits[i] >> 24) == 0) image->bits[i] = 0;
    }
    return image;
}

Sdf Circle(float cx, float cy, float r) {
    return [=](float x, float y) { return std::hypot(x - cx, y - cy) - r; };
}

Sdf Ellipse(float cx, float cy, float rx, float ry, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    return [=](float x, float y) {
        const float dx = x - cx, dy = y - cy;
        const float u = dx * c + dy * s, v = -dx * s + dy * c;
        // k is 1 on the outline and 0 at the centre, so radii 10 and 4 give -4 at the centre.
        const float k = std::hypot(u / rx, v / ry);
        // Scaled to pixels by the smaller radius: close enough for anti-aliasing.
        return (k - 1.0f) * std::min(rx, ry);
    };
}

Sdf Petal(float cx, float cy, float angle, float inner, float length, float width, float point) {
    const float c = std::cos(angle), s = std::sin(angle);
    return [=](float x, float y) {
        const float dx = x - cx, dy = y - cy;
        const float u = dx * c + dy * s - inner, v = -dx * s + dy * c;
        // Behind the base the distance is taken to the base point, less a radius that shrinks to 0
        // as the petal becomes fully pointed.
        if (u < 0) return std::hypot(u, v) + 0.0f - width * 0.35f * (1 - point);
        const float t = u / length;
        if (t > 1) return (t - 1) * length + std::fabs(v) * 0.5f;
        // Half-width along the petal: a sine hump, flattened toward the tip when pointed.
        const float hump = std::sin(kPi * std::pow(t, 0.7f + 0.6f * point));
        const float round = std::sqrt(std::max(0.0f, 1 - (2 * t - 1) * (2 * t - 1)));
        const float half = width * 0.5f * (point * hump + (1 - point) * std::max(hump, round * 0.9f));
        return std::fabs(v) - half;
    };
}

Sdf RoundRect(float x0, float y0, float x1, float y1, float radius) {
    return [=](float x, float y) {
        const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
        // The box is shrunk by the radius, measured against, then grown back by subtracting it,
        // which rounds the corners. For a box from 0 to 10 with radius 2, hx is 3 and the centre
        // gives -3 - 2 = -5, its distance to the nearest side.
        const float hx = (x1 - x0) / 2 - radius, hy = (y1 - y0) / 2 - radius;
        const float qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
        return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - radius;
    };
}

Sdf Segment(float ax, float ay, float bx, float by, float width) {
    return [=](float x, float y) {
        const float px = x - ax, py = y - ay, ex = bx - ax, ey = by - ay;
        const float len2 = ex * ex + ey * ey;
        // Clamping t to the ends gives round caps; a segment of zero length becomes a dot of
        // diameter width.
        const float t = len2 > 0 ? std::clamp((px * ex + py * ey) / len2, 0.0f, 1.0f) : 0.0f;
        return std::hypot(px - ex * t, py - ey * t) - width / 2;
    };
}

Sdf Polygon(std::vector<std::pair<float, float>> points) {
    return [points](float x, float y) {
        float d = 1e9f;
        bool inside = false;
        const size_t n = points.size();
        for (size_t i = 0, j = n - 1; i < n; j = i++) {
            const auto [xi, yi] = points[i];
            const auto [xj, yj] = points[j];
            const float ex = xj - xi, ey = yj - yi, px = x - xi, py = y - yi;
            const float t = std::clamp((px * ex + py * ey) / (ex * ex + ey * ey), 0.0f, 1.0f);
            d = std::min(d, std::hypot(px - ex * t, py - ey * t));
            // Each edge crossed by a ray towards larger x flips the flag, so an odd count means
            // inside. The first test also rules out yi == yj, which keeps the division below it
            // from dividing by zero.
            if (((yi > y) != (yj > y)) && (x < (xj - xi) * (y - yi) / (yj - yi) + xi)) inside = !inside;
        }
        return inside ? -d : d;
    };
}

Sdf Hexagon(float x0, float y0, float x1, float y1, float inset) {
    x0 += inset;
    y0 += inset;
    x1 -= inset;
    y1 -= inset;
    const float cx = (x0 + x1) / 2, h = y1 - y0;
    return Polygon({{cx, y0},
                    {x1, y0 + h * 0.25f},
                    {x1, y0 + h * 0.75f},
                    {cx, y1},
                    {x0, y0 + h * 0.75f},
                    {x0, y0 + h * 0.25f}});
}

Sdf Ring(const Sdf& shape, float width) {
    // The band is centred on the shape's outline, with half the width on either side.
    return [=](float x, float y) { return std::fabs(shape(x, y)) - width / 2; };
}

Sdf Union(const Sdf& a, const Sdf& b) {
    return [=](float x, float y) { return std::min(a(x, y), b(x, y)); };
}

Sdf Subtract(const Sdf& a, const Sdf& b) {
    return [=](float x, float y) { return std::max(a(x, y), -b(x, y)); };
}

Sdf Star(float cx, float cy, int points, float outer, float inner, float angle) {
    std::vector<std::pair<float, float>> p;
    for (int i = 0; i < points * 2; ++i) {
        const float r = i % 2 ? inner : outer;
        const float a = angle + kPi * i / points;
        // Even corners lie on the outer radius and odd ones on the inner. With y growing
        // downwards, angle 0 puts the first tip straight up and larger angles turn clockwise; five
        // points step by 36 degrees.
        p.emplace_back(cx + r * std::sin(a), cy - r * std::cos(a));
    }
    return Polygon(p);
}

float Noise(float x, float y, uint32_t seed) {
    auto hash = [seed](int32_t i, int32_t j) {
        uint32_t h = uint32_t(i) * 374761393u + uint32_t(j) * 668265263u + seed * 2246822519u;
        h = (h ^ (h >> 13)) * 1274126177u;
        return float((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
    };
    // Floor rather than truncation keeps cells continuous below zero: x = -0.5 gives cell -1 and
    // fraction 0.5. The smoothed fractions then blend the four corner values without creases at
    // cell borders.
    const int32_t ix = int32_t(std::floor(x)), iy = int32_t(std::floor(y));
    const float fx = x - ix, fy = y - iy;
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const float a = hash(ix, iy), b = hash(ix + 1, iy), c = hash(ix, iy + 1), d = hash(ix + 1, iy + 1);
    return a + (b - a) * sx + (c - a) * sy + (a - b - c + d) * sx * sy;
}

}  // namespace contentgen
