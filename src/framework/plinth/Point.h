#pragma once

namespace zelvo::plinth {

// A position, size or offset in pixels.
struct Point {
    int x = 0;
    int y = 0;

    friend bool operator==(const Point&, const Point&) = default;
};

}  // namespace zelvo::plinth
