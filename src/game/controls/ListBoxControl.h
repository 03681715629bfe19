#pragma once
#include <string>

#include "framework/plinth/ListBox.h"

namespace zelvo::kandrel {

// The framework's list box with the game's scroll bar.
class ListBoxControl : public zelvo::plinth::ListBox {
public:
    ListBoxControl(Plinth::WidgetContainer* parent, const std::string& skin_path);
    zelvo::plinth::ScrollBar* create_scroll_bar() override;
};

}  // namespace zelvo::kandrel
