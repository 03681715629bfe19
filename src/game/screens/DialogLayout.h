#pragma once
#include "framework/plinth/Control.h"

namespace zelvo::kandrel {

// In the game's dialogues a button's skin x is its centre: moves the control, placed at its skin
// position, left by half its width.
inline void center_on_skin_x(plinth::Control& control) {
    const plinth::Point at = control.position();
    control.set_position({at.x - control.size().x / 2, at.y});
}

}  // namespace zelvo::kandrel
