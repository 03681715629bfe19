#pragma once
#include "framework/plinth/Point.h"

namespace zelvo::kandrel {

class CellView;

// One view shaking back and forth along a direction with a shrinking amplitude: the phase runs
// from 0 to 1 and back, and each return to the base takes a step off the amplitude and sends
// the view the other way.
struct Shake {
    CellView* view;
    // The view's integer position when the shake began.
    zelvo::plinth::Point base;
    float dx, dy;
    float amplitude;
    float phase;
    float speed;
    float speed_step;
    float amplitude_step;
    // Seconds before it starts moving.
    float delay;

    // One update; false when the shake has ended (the view is left where it was).
    bool step(float dt);
    // Puts the view back at its base.
    void reset_view() const;
};

}  // namespace zelvo::kandrel
