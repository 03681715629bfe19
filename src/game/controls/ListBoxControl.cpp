/*
 * Swaps the game's scroll bar into the framework's list box, with its skin under the list's own
 * path.
 */
#include "game/controls/ListBoxControl.h"

#include "game/controls/ScrollBarControl.h"

namespace zelvo::kandrel {

ListBoxControl::ListBoxControl(Plinth::WidgetContainer* parent, const std::string& skin_path)
    : ListBox(parent, skin_path) {}

zelvo::plinth::ScrollBar* ListBoxControl::create_scroll_bar() {
    return new ScrollBarControl(skin_path() + "/scrollbar");
}

}  // namespace zelvo::kandrel
