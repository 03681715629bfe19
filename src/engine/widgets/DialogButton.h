#pragma once
#include "engine/widgets/ButtonWidget.h"

namespace Plinth {

// The dialog's button: a nine-piece frame image, or the plain button look without one.
class DialogButton : public ButtonWidget {
public:
    Image* mFrameImage;
    int mPressOffsetX = 1;
    int mPressOffsetY = 1;
    int mLabelOffsetX = 0;
    int mLabelOffsetY = 0;

    DialogButton(Image* frameImage, int id, ButtonListener* listener);
    void Paint(Graphics& g) override;
};

}  // namespace Plinth
