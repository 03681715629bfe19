/*
 * Turns pointer events into listener calls and paints a push button from its hover, press,
 * inactive and fade state. The pointer handlers notify the listener and ask for a repaint, Tick
 * moves the fade and reports a held button, and Paint picks the look from the resulting flags. The
 * listener may be null, since each call to it is guarded. DialogButton keeps this behaviour but
 * paints a framed image, falling back to the plain painting when it has none.
 */
#include "engine/widgets/ButtonWidget.h"

#include "engine/graphics/Font.h"
#include "engine/graphics/Graphics.h"
#include "engine/widgets/WidgetHost.h"
#include "engine/widgets/WidgetManager.h"

namespace Plinth {

ButtonWidget::ButtonWidget(int id, ButtonListener* listener) : mId(id), mListener(listener) {
    mSeeThrough = true;
    mColors = {Color(0, 0, 0), Color(0, 0, 0)};
}

ButtonWidget::~ButtonWidget() { delete mFont; }

void ButtonWidget::EnsureFont(int points) {
    // An existing font is kept, and a button without a label needs none. Without a host the font
    // stays null and the next paint tries again.
    if (mFont || mLabel.empty()) return;
    if (WidgetHost* host = GetHost()) mFont = host->CreateSystemFont("SansSerif", points);
}

void ButtonWidget::SetFont(Font& font) {
    delete mFont;
    // The button owns a clone, so the caller keeps its own font.
    mFont = font.Clone();
}

// Dragging off a held button makes it look released, and dragging back makes it look pressed
// again.
bool ButtonWidget::IsPressed() { return mIsDown && mIsOver && !mInactive; }

void ButtonWidget::DrawStateImage(Graphics& g, Image* image, const Rect& source, int x, int y) {
    // A source with a width selects a cell of mNormalImage, and the image passed in is then
    // ignored. This is how one image can hold the looks of several states.
    if (source.mWidth != 0)
        g.DrawImageAt(mNormalImage, x, y, source);
    else
        g.DrawImageAt(image, x, y);
}

void ButtonWidget::PaintBevel(Graphics& g, const Color& topLeft, const Color& bottomRight, const Rect& shade1,
                              const Rect& shade2) {
    g.SetColor(topLeft);
    // The top and left edges stop one pixel short, leaving the top right and bottom left corners
    // to the second colour.
    g.FillRect(0, 0, mWidth - 1, 1);
    g.FillRect(0, 0, 1, mHeight - 1);
    g.SetColor(bottomRight);
    g.FillRect(0, mHeight - 1, mWidth, 1);
    g.FillRect(mWidth - 1, 0, 1, mHeight);
    g.SetColor(Color(132, 132, 132));
    g.FillRect(shade1);
    g.FillRect(shade2);
}

void ButtonWidget::Tick() {
    Widget::Tick();
    auto fadeIn = [this] {
        if (mFadeInStep > 0 && mFade < 1) {
            mFade = std::min(1.0, mFade + mFadeInStep);
            Invalidate();
        }
    };
    if (mIsDown) {
        // Sent on each tick while the button is held with the pointer on it. The button is used
        // again afterwards, so the listener must not delete it directly.
        if (mIsOver && mListener) mListener->OnButtonHeld(mId);
        if (mIsOver) fadeIn();
        // No fading out while held, even with the pointer elsewhere; that starts on the first tick
        // after the release.
        return;
    }
    if (mIsOver) {
        fadeIn();
    } else if (mFade > 0) {
        // An mFadeOutStep of 0.25 takes a full fade to nothing in four ticks; a step of 0 drops it
        // at once.
        mFade = mFadeOutStep > 0 ? std::max(0.0, mFade - mFadeOutStep) : 0.0;
        Invalidate();
    }
}

void ButtonWidget::Paint(Graphics& g) {
    if (mHiddenLook) return;
    EnsureFont(10);
    // mInverted swaps the two looks, so such a button appears pressed at rest.
    bool pressed = IsPressed() != mInverted;
    int x = 0, y = 0;
    if (mFont) {
        int tw = mFont->TextWidth(mLabel);
        if (mLabelAlignment == 0)
            x = (mWidth - tw) / 2;
        else if (mLabelAlignment == 1)
            x = mWidth - tw;
        int ascent = mFont->GetAscent();
        // The baseline that centres the text, taking a sixth off the ascent: height 30 and ascent
        // 12 give (30 - 2 + 12 - 1) / 2 = 19.
        y = (mHeight - ascent / 6 + ascent - 1) / 2;
        g.SetFont(mFont);
    }
    const Color& label = GetColor(mIsOver ? 1 : 0);
    if (mNormalImage || mDownImage) {
        if (!pressed) {
            if (mInactive && HasInactiveState()) {
                DrawStateImage(g, mInactiveImage, mInactiveRect, 0, 0);
            } else if (mFade > 0 && HasOverState()) {
                // The normal look goes underneath and the over look is blended on it with the fade
                // as alpha: 0.5 gives 127 of 255.
                if (HasNormalState()) DrawStateImage(g, mNormalImage, mNormalRect, 0, 0);
                g.SetTintImages(true);
                g.SetColor(Color(255, 255, 255, int(mFade * 255)));
                DrawStateImage(g, mOverImage, mOverRect, 0, 0);
                g.SetTintImages(false);
            } else if ((mIsOver || mIsDown) && HasOverState()) {
                DrawStateImage(g, mOverImage, mOverRect, 0, 0);
            } else if (HasNormalState()) {
                DrawStateImage(g, mNormalImage, mNormalRect, 0, 0);
            }
            g.SetColor(label);
        } else {
            // Without a down look, the over or normal one is drawn a pixel down and to the right
            // to suggest the press. The label moves by the same pixel in each case.
            if (HasDownState())
                DrawStateImage(g, mDownImage, mDownRect, 0, 0);
            else if (HasOverState())
                DrawStateImage(g, mOverImage, mOverRect, 1, 1);
            else
                DrawStateImage(g, mNormalImage, mNormalRect, 1, 1);
            g.SetColor(GetColor(1));
            ++x;
            ++y;
        }
    } else {
        const Color white(255, 255, 255), black(0, 0, 0);
        if (!mNoFrame) {
            g.SetColor(Color(212, 212, 212));
            g.FillRect(0, 0, mWidth, mHeight);
        }
        if (!pressed) {
            if (!mNoFrame)
                PaintBevel(g, white, black, {1, mHeight - 2, mWidth - 2, 1}, {mWidth - 2, 1, 1, mHeight - 2});
            g.SetColor(label);
        } else {
            if (!mNoFrame) PaintBevel(g, black, white, {1, 1, mWidth - 3, 1}, {1, 1, 1, mHeight - 3});
            g.SetColor(black);
            ++x;
            ++y;
        }
    }
    if (mFont) g.DrawText(mLabel, x, y);
}

void ButtonWidget::SetInactive(bool inactive) {
    bool changed = inactive != mInactive;
    Widget::SetInactive(inactive);
    // Without an inactive look the change asks for no repaint here.
    if (changed && HasInactiveState()) Invalidate();
}

void ButtonWidget::InvalidateForHover() {
    // Skips the repaint when hovering would change nothing visible. A held button is repainted
    // regardless, because its pressed look depends on the pointer being over it.
    if (mIsDown || HasOverState() || GetColor(1) != GetColor(0)) Invalidate();
}

void ButtonWidget::OnMouseEntered() {
    // With no fade-in, a fade left from the last exit would draw the over look half transparent.
    // Clearing it lets Paint show that look in full.
    if (mFadeInStep == 0 && mFade > 0) mFade = 0;
    InvalidateForHover();
    if (mListener) mListener->OnButtonHoverStart(mId);
}

void ButtonWidget::OnMouseLeft() {
    // Leaving without a fade-out clears the fade. With one, a button that never faded in starts
    // from 1, so that Tick has something to count down.
    if (mFadeOutStep == 0 && mFade > 0)
        mFade = 0;
    else if (mFadeOutStep > 0 && mFade == 0)
        mFade = 1;
    InvalidateForHover();
    if (mListener) mListener->OnButtonHoverEnd(mId);
}

void ButtonWidget::OnPointerMove(int x, int y) {
    if (mListener) mListener->OnButtonHoverMove(mId, x, y);
}

void ButtonWidget::OnPointerPress(int x, int y, int code) {
    Widget::OnPointerPress(x, y, code);
    if (mListener) mListener->OnButtonPressedCount(mId, code);
    Invalidate();
}

void ButtonWidget::OnPointerReleased(int x, int y) {
    (void)x, (void)y;
    // A release counts as a click only with the pointer still on the button and the window
    // focused. The repaint below runs after the listener returns, so the button must still exist
    // then.
    if (mIsOver && mManager && mManager->mWindowFocused && mListener) mListener->OnButtonReleased(mId);
    Invalidate();
}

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
        // The first match wins: inactive, then pressed, then hovered, else the normal cell.
        Rect source = mNormalRect;
        if (mInactive && mInactiveRect.mWidth > 0 && mInactiveRect.mHeight > 0)
            source = mInactiveRect;
        else if (pressed)
            source = mDownRect;
        else if (mIsOver)
            source = mOverRect;
        g.DrawImageFramed(source, whole, mFrameImage);
        // Moved after the frame is drawn, so with cells only the label shifts. The branch below
        // moves first and shifts frame and label together.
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
    int y = mLabelOffsetY + (mHeight + ascent - ascent / 6 - mFont->GetAscentPadding() - 1) / 2;
    g.DrawText(mLabel, x, y);
    g.SetTintImages(false);
}

}  // namespace Plinth
