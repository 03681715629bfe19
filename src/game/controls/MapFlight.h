#pragma once
#include "framework/plinth/Point.h"

namespace zelvo::kandrel {

// The animated move of the adventure map's view. Declared here with what the map's navigator
// calls; the motion itself comes with the map screen.
class MapFlight {
public:
    virtual ~MapFlight() = default;
    // Starts a flight of the view's centre to the point (map coordinates), replacing any other.
    virtual void fly_to(zelvo::plinth::Point point) = 0;
};

}  // namespace zelvo::kandrel
