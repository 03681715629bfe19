/*
 * Swings a view out from its base and back, weaker and slower each time. With amplitude 6 and step
 * 2 the swings reach 6, 4 and 2, and the third return ends the shake.
 */
#include "game/board/animations/Shake.h"

#include <algorithm>
#include <cmath>

#include "game/board/CellView.h"

namespace zelvo::kandrel {

// `delay` is not read here; the caller has to wait it out.
bool Shake::step(float dt) {
    if (phase <= 0 && speed < 0) {
        amplitude -= amplitude_step;
        if (amplitude <= 0) return false;
        dx = -dx;
        dy = -dy;
        phase = 0;
        speed = -speed - speed_step;
    }
    // Each turn, at either end, takes `speed_step` off the speed: 5 becomes -4.5 here, then 4 at
    // the base.
    if (phase >= 1) speed = -(speed - speed_step);
    phase = std::clamp(phase + dt * speed, 0.0f, 1.0f);
    const float reach = std::fabs(phase) * amplitude;
    view->set_float_position(static_cast<float>(base.x) + reach * dx,
                             static_cast<float>(base.y) + reach * dy);
    return true;
}

void Shake::reset_view() const { view->set_position(base); }

}  // namespace zelvo::kandrel
