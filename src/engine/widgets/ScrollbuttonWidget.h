#pragma once
#include "engine/widgets/ButtonWidget.h"

namespace Plinth {

// The arrow button of a scroll bar.
class ScrollbuttonWidget : public ButtonWidget {
public:
    int mHorizontal = 0;
    int mDirection = 0;

    ScrollbuttonWidget(int id, ButtonListener* listener) : ButtonWidget(id, listener) {}
    void Paint(Graphics& g) override;
};

}  // namespace Plinth
