/*
 * Draws a grey scroll bar button with a small arrow, raised when idle and with a flat frame when
 * pressed. Pressing also shifts the arrow by one pixel, and an inactive button gets a grey arrow
 * instead of a black one.
 */
#include "engine/widgets/ScrollbuttonWidget.h"

#include "engine/graphics/Graphics.h"

namespace Plinth {

void ScrollbuttonWidget::Paint(Graphics& g) {
    g.SetColor(Color(212, 212, 212));
    g.FillRect(0, 0, mWidth, mHeight);
    int pressed = 0;
    if (IsPressed()) {
        g.SetColor(Color(132, 132, 132));
        g.DrawRect(0, 0, mWidth - 1, mHeight - 1);
        pressed = 1;
    } else {
        g.SetColor(Color(255, 255, 255));
        g.FillRect(1, 1, mWidth - 2, 1);
        g.FillRect(1, 1, 1, mHeight - 2);
        g.SetColor(Color(0, 0, 0));
        g.FillRect(0, mHeight - 1, mWidth, 1);
        g.FillRect(mWidth - 1, 0, 1, mHeight);
        g.SetColor(Color(132, 132, 132));
        g.FillRect(1, mHeight - 2, mWidth - 2, 1);
        g.FillRect(mWidth - 2, 1, 1, mHeight - 2);
    }
    g.SetColor(mInactive ? Color(132, 132, 132) : Color(0, 0, 0));
    // mDirection 3 or 4 forces a sideways arrow even when mHorizontal is 0.
    bool vertical = mHorizontal == 0 && mDirection != 3 && mDirection != 4;
    // Strips of 1, 3, 5 and 7 pixels build the arrow. Adding k puts the tip at the top or left;
    // the reversed form, 3 - k, puts it at the bottom or right.
    for (int k = 0; k < 4; ++k) {
        if (vertical) {
            int x = mWidth / 2 - k - (pressed ? 0 : 1);
            int y = (mId != 0 && mDirection != 1) ? (mHeight - 4) / 2 + pressed - k + 3
                                                  : k + (mHeight - 4) / 2 + pressed;
            g.FillRect(x, y, 2 * k + 1, 1);
        } else {
            int y = mHeight / 2 - k - (pressed ? 0 : 1);
            int x = (mId != 0 && mDirection != 3) ? (mWidth - 4) / 2 + pressed - k + 3
                                                  : k + (mWidth - 4) / 2 + pressed;
            g.FillRect(x, y, 1, 2 * k + 1);
        }
    }
}

}  // namespace Plinth
