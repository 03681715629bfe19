#pragma once

namespace Plinth {

class Rect {
public:
    int mX = 0;
    int mY = 0;
    int mWidth = 0;
    int mHeight = 0;

    Rect() = default;
    Rect(int x, int y, int width, int height) : mX(x), mY(y), mWidth(width), mHeight(height) {}

    // Rectangles that are apart give all zero; touching ones keep a zero-sized edge.
    Rect Intersection(const Rect& other) const;
    // The smallest rectangle holding both; an empty one adds nothing.
    Rect Union(const Rect& other) const;

    bool Contains(int x, int y) const { return x >= mX && y >= mY && x < mX + mWidth && y < mY + mHeight; }
    bool IsEmpty() const { return mWidth <= 0 || mHeight <= 0; }
};

inline bool operator==(const Rect& a, const Rect& b) {
    return a.mX == b.mX && a.mY == b.mY && a.mWidth == b.mWidth && a.mHeight == b.mHeight;
}
inline bool operator!=(const Rect& a, const Rect& b) { return !(a == b); }

class RectD {
public:
    double mX = 0.0;
    double mY = 0.0;
    double mWidth = 0.0;
    double mHeight = 0.0;

    RectD() = default;
    RectD(double x, double y, double width, double height) : mX(x), mY(y), mWidth(width), mHeight(height) {}

    RectD Intersection(const RectD& other) const;
};

inline bool operator==(const RectD& a, const RectD& b) {
    return a.mX == b.mX && a.mY == b.mY && a.mWidth == b.mWidth && a.mHeight == b.mHeight;
}

}  // namespace Plinth
