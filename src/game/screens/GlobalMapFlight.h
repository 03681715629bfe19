#pragma once
#include <optional>

#include "framework/plinth/Point.h"
#include "game/controls/MapFlight.h"

namespace zelvo::kandrel {

class GlobalMapScreen;

// The map's view flying to a point: it speeds up to half way and slows down after, so that a
// long flight takes about as long as a short one.
class GlobalMapFlight : public MapFlight {
public:
    explicit GlobalMapFlight(GlobalMapScreen& screen) : screen_(screen) {}

    void fly_to(zelvo::plinth::Point point) override;
    void update(float dt);
    bool flying() const { return motion_.has_value(); }

private:
    struct Motion {
        zelvo::plinth::Point start;
        zelvo::plinth::Point target;
        float progress = 0;
        float speed = 0;
        float acceleration = 0;
    };

    GlobalMapScreen& screen_;
    std::optional<Motion> motion_;
};

}  // namespace zelvo::kandrel
