/*
 * Moves or resizes a spot's rectangle, calling the matching hook only when something changed.
 */
#include "framework/plinth/BasicSpot.h"

namespace zelvo::plinth {

void BasicSpot::set_position(Point position) {
    if (position == this->position()) return;
    // Read before the edges move, since size() is computed from them.
    const Point s = size();
    left_ = position.x;
    top_ = position.y;
    right_ = left_ + s.x;
    bottom_ = top_ + s.y;
    on_moved();
}

void BasicSpot::set_size(int width, int height) {
    if (Point{width, height} == size()) return;
    right_ = left_ + width;
    bottom_ = top_ + height;
    on_resized();
}

}  // namespace zelvo::plinth
