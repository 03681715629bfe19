#pragma once

namespace zelvo::plinth {

// The hand over what takes a click; controls whose click area is not their widget's bounds
// choose it themselves as the pointer moves.
void select_hand_cursor();
// The pointer left such a control: the arrow, unless the pointer now rests on a widget that
// shows the hand of its own (the widget manager entered it before the control heard of the move).
void release_hand_cursor();

}  // namespace zelvo::plinth
