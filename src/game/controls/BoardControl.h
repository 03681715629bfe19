#pragma once
#include "framework/plinth/Control.h"

namespace zelvo::kandrel {

// The control that shows a level's board and takes the player's moves. Declared here as what
// the board's animations redraw.
class BoardControl : public zelvo::plinth::Control {
public:
    BoardControl() = default;
};

}  // namespace zelvo::kandrel
