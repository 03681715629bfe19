#pragma once
#include <cstddef>
#include <vector>

#include "framework/plinth/Point.h"

namespace Plinth {
class Image;
}

namespace zelvo::plinth {

// A polyline an artist draws as coloured pixels: every non-transparent pixel is a point and the
// pixel values, lowest first, give the order.
class PositionsPath {
public:
    // Null gives an empty path.
    explicit PositionsPath(Plinth::Image* image);
    PositionsPath(const PositionsPath&) = default;
    PositionsPath& operator=(const PositionsPath&) = default;

    int count() const { return static_cast<int>(points_.size()); }
    Point& point(int index) { return points_[static_cast<size_t>(index)]; }
    const Point& point(int index) const { return points_[static_cast<size_t>(index)]; }
    void add_point(Point point) { points_.push_back(point); }

    // Each transformation works in floats and rounds every coordinate by adding a half and truncating.
    void translate(Point offset);
    void rotate(float angle, Point centre);
    void scale(float sx, float sy, Point centre);
    // Both far edges count as inside; an empty path is inside everything.
    bool inside(Point origin, Point size) const;

    int width() const { return width_; }
    int height() const { return height_; }

private:
    std::vector<Point> points_;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace zelvo::plinth
