#pragma once
#include "framework/plinth/Control.h"

namespace zelvo::kandrel {

// The layer that shows the board's floating score texts. Declared here with what the board's
// animations call of it: they ask it to redraw.
class FloatPointsControl : public zelvo::plinth::Control {};

}  // namespace zelvo::kandrel
