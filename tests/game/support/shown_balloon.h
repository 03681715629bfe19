#pragma once
// The balloon a tutorial shows: a frame attached to the widget manager over every screen.
#include "engine/widgets/WidgetManager.h"
#include "framework/plinth/Control.h"
#include "framework/plinth/Tooltip.h"

namespace kandrel::test {

// The topmost framed widget, or null when none is shown.
inline zelvo::plinth::Tooltip* ShownBalloon(Plinth::WidgetManager& widgets) {
    zelvo::plinth::Tooltip* shown = nullptr;
    for (Plinth::Widget* w : widgets.mChildren)
        if (auto* tip = dynamic_cast<zelvo::plinth::Tooltip*>(zelvo::plinth::Control::of_widget(w)))
            shown = tip;
    return shown;
}

}  // namespace kandrel::test
