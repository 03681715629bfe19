#pragma once
#include <string>

namespace Plinth {
class Widget;
}

namespace zelvo::plinth {
class Skin;
}

namespace zelvo::plinth::impl {

// The current skin; the framework's engine-widget wrappers cannot be built without one.
Skin& required_skin();
// Position and dimensions of the skin path in one step.
void place_from_skin(Plinth::Widget& widget, const std::string& skin_path);
// Sets colour entry `index` only when the key has a colour.
void color_from_skin(Plinth::Widget& widget, int index, const std::string& key);

}  // namespace zelvo::plinth::impl
