#pragma once
#include <string>

#include "framework/plinth/Point.h"

namespace Plinth {
class Font;
}

namespace zelvo::plinth {
class Control;
class StringSpot;
}  // namespace zelvo::plinth

namespace zelvo::kandrel {

// In the dialogs the skin gives a button's horizontal centre: the button moves left by half its
// width.
void centre_on_skin_x(plinth::Control& control);

// A white one-line header, sized to its text, its centre on the point's x.
void place_header(plinth::StringSpot& header, Plinth::Font* font, const std::string& text, plinth::Point at);

}  // namespace zelvo::kandrel
