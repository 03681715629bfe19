/*
 * Turns horizontal centres into left edges, for finished controls and for header texts.
 */
#include "game/screens/ScreenPlacement.h"

#include "engine/graphics/Color.h"
#include "framework/plinth/Control.h"
#include "framework/plinth/StringSpot.h"

namespace zelvo::kandrel {

void centre_on_skin_x(plinth::Control& control) {
    const plinth::Point at = control.position();
    control.set_position({at.x - control.size().x / 2, at.y});
}

// Font and text come before the measuring, which depends on both. A centre of 320 and a width of
// 100 give a left edge of 270.
void place_header(plinth::StringSpot& header, Plinth::Font* font, const std::string& text, plinth::Point at) {
    header.set_font(font);
    header.set_color(Plinth::Color(255, 255, 255));
    header.set_text(text);
    const plinth::Point size = header.text_size();
    header.set_size(size.x, size.y);
    header.set_position({at.x - size.x / 2, at.y});
}

}  // namespace zelvo::kandrel
