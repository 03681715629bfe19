#pragma once
// A floating-point RGBA picture with anti-aliased shape filling, the generator's drawing surface.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/imagelib/ImageLib.h"

namespace contentgen {

struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;
};

Rgba Hex(uint32_t rgb, float alpha = 1.0f);
Rgba Mix(const Rgba& x, const Rgba& y, float t);
// Brightens (k > 0) toward white or darkens (k < 0) toward black.
Rgba Shade(const Rgba& c, float k);
Rgba Grey(const Rgba& c, float amount);

// Signed distance of a point to a shape: negative inside; the edge is anti-aliased over one pixel.
using Sdf = std::function<float(float x, float y)>;
using Paint = std::function<Rgba(float x, float y)>;

class Canvas {
public:
    Canvas(int width, int height);

    int width() const { return width_; }
    int height() const { return height_; }
    Rgba& at(int x, int y) { return px_[size_t(y) * width_ + x]; }
    const Rgba& at(int x, int y) const { return px_[size_t(y) * width_ + x]; }

    // Paints the inside of the shape, limited to the box (x0, y0, x1, y1) in pixels.
    void Fill(const Sdf& shape, const Paint& paint, int x0, int y0, int x1, int y1);
    void Fill(const Sdf& shape, const Paint& paint) {
        Fill(shape, paint, clip_[0], clip_[1], clip_[2], clip_[3]);
    }
    // Limits the two-argument fills to a box, so small shapes on big pictures stay cheap.
    void Clip(int x0, int y0, int x1, int y1) { clip_[0] = x0, clip_[1] = y0, clip_[2] = x1, clip_[3] = y1; }
    void Unclip() { Clip(0, 0, width_, height_); }
    void Fill(const Sdf& shape, const Rgba& colour) {
        Fill(shape, [colour](float, float) { return colour; });
    }
    // Source-over of one colour with a coverage.
    void Blend(int x, int y, const Rgba& c, float coverage);
    // Places another canvas with its top-left corner at (x, y).
    void Draw(const Canvas& other, int x, int y);
    // A soft shadow of the picture so far: its alpha, blurred and moved, laid under it.
    void DropShadow(float dx, float dy, int radius, float strength);

    std::unique_ptr<ImageLib::Image> ToImage() const;

private:
    int width_;
    int height_;
    std::vector<Rgba> px_;
    int clip_[4];
};

// Shapes, as signed distances in pixels.
Sdf Circle(float cx, float cy, float r);
Sdf Ellipse(float cx, float cy, float rx, float ry, float angle);
// A petal from the centre outwards: length, width, pointedness 0 (round) .. 1 (lens).
Sdf Petal(float cx, float cy, float angle, float inner, float length, float width, float point);
Sdf RoundRect(float x0, float y0, float x1, float y1, float radius);
Sdf Segment(float ax, float ay, float bx, float by, float width);
Sdf Polygon(std::vector<std::pair<float, float>> points);
// A pointy-top hexagon filling the box.
Sdf Hexagon(float x0, float y0, float x1, float y1, float inset);
Sdf Ring(const Sdf& shape, float width);
Sdf Union(const Sdf& a, const Sdf& b);
Sdf Subtract(const Sdf& a, const Sdf& b);
Sdf Star(float cx, float cy, int points, float outer, float inner, float angle);

// Deterministic value noise in [0, 1].
float Noise(float x, float y, uint32_t seed);

}  // namespace contentgen
