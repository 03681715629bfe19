/*
 * Paints in layers: the frame for the current state, then the centred label over it. The pressed
 * look comes from moving the graphics origin, which shifts whatever is drawn afterwards.
 */
#include "engine/widgets/DialogButton.h"

#include "engine/graphics/Font.h"
#include "engine/graphics/Graphics.h"

namespace Plinth {

DialogButton::DialogButton(Image* frameImage, int id, ButtonListener* listener)
    : ButtonWidget(id, listener), mFrameImage(frameImage) {
    mHandCursor = true;
    mColors = {Color(255, 255, 255), Color(255, 255, 255)};
}

void DialogButton::Paint(Graphics& g) {
    if (mHiddenLook) return;
    if (!mFrameImage) {
        ButtonWidget::Paint(g);
        return;
    }
    EnsureFont(12);
    bool pressed = IsPressed();
    Rect whole(0, 0, mWidth, mHeight);
    if (mNormalRect.mWidth != 0) {
        Rect source = mNormalRect;
        if (mInactive && mInactiveRect.mWidth > 0 && mInactiveRect.mHeight > 0)
            source = mInactiveRect;
        else if (pressed)
            source = mDownRect;
        else if (mIsOver)
            source = mOverRect;
        g.DrawImageFramed(source, whole, mFrameImage);
        // The pressed art comes from mDownRect, so only the label still has to shift. In the
        // branch below one picture serves for every state, so the origin moves before the frame is
        // drawn.
        if (pressed) g.MoveOrigin(mPressOffsetX, mPressOffsetY);
    } else {
        if (pressed) g.MoveOrigin(mPressOffsetX, mPressOffsetY);
        g.DrawImageFramed(whole, mFrameImage);
    }
    if (!mFont) return;
    g.SetFont(mFont);
    g.SetTintImages(true);
    g.SetColor(GetColor(mIsOver ? 1 : 0));
    int ascent = mFont->GetAscent();
    int x = (mWidth - mFont->TextWidth(mLabel)) / 2 + mLabelOffsetX;
    // With height 30, ascent 12 and padding 1 the baseline is (30 + 12 - 2 - 1 - 1) / 2 = 19.
    int y = mLabelOffsetY + (mHeight + ascent - ascent / 6 - mFont->GetAscentPadding() - 1) / 2;
    g.DrawText(mLabel, x, y);
    g.SetTintImages(false);
}

}  // namespace Plinth
