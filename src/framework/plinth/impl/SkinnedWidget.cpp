/*
 * Reads layout and colours from the current skin and applies them to an engine widget. Both widget
 * helpers go through required_skin, so a missing skin throws before the widget is touched.
 */
#include "framework/plinth/impl/SkinnedWidget.h"

#include "engine/widgets/Widget.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "zelvo/failure.h"

namespace zelvo::plinth::impl {

Skin& required_skin() {
    Skin* s = skin();
    if (!s)
        throw_logic_error(ZELVO_FAILURE_SITE("zelvo::plinth::impl::required_skin"),
                          "There is no skin to build the control from.");
    return *s;
}

void place_from_skin(Plinth::Widget& widget, const std::string& skin_path) {
    const Skin& s = required_skin();
    const Point position = s.position(skin_path);
    const Point size = s.dimensions(skin_path);
    widget.SetBounds(position.x, position.y, size.x, size.y);
}

void color_from_skin(Plinth::Widget& widget, int index, const std::string& key) {
    const Skin& s = required_skin();
    // Without a colour in the skin, the widget's entry keeps the value it had.
    if (s.has_attribute(key, "color")) widget.SetColor(index, s.color(key));
}

}  // namespace zelvo::plinth::impl
