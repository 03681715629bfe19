#pragma once
#include <string>

#include "framework/plinth/Control.h"

namespace zelvo::plinth {

// A control that takes no events.
class BasicStatic : public Control {
public:
    BasicStatic() = default;
    explicit BasicStatic(const std::string& skin_path) : Control(skin_path) {}
    BasicStatic(Control& parent, const std::string& skin_path) : Control(parent, skin_path) {}
};

}  // namespace zelvo::plinth
