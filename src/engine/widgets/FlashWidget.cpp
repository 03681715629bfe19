/*
 * Drives a movie player from the widget's events. Playback depends on a pause count shared by
 * explicit pauses and the one Tick adds while the application lacks focus, so the movie runs only
 * when the count is 0. Tick also notices when the player has stopped by itself and reports that
 * once. Pointer events go through Send, which converts widget coordinates to screen coordinates.
 */
#include "engine/widgets/FlashWidget.h"

#include "engine/graphics/Graphics.h"
#include "engine/util/Paths.h"
#include "engine/widgets/WidgetHost.h"
#include "engine/widgets/WidgetManager.h"
#include "platform/flash/flash_player.h"

namespace Plinth {

namespace {

constexpr uint32_t kMouseMove = 0x200;
constexpr uint32_t kLeftDown = 0x201;
constexpr uint32_t kLeftUp = 0x202;
constexpr uint32_t kLeftButtonFlag = 1;

}  // namespace

FlashWidget::FlashWidget(int id, FlashListener* listener)
    : mId(id), mListener(listener), mPlayer(platform::CreateFlashPlayer()) {}

FlashWidget::~FlashWidget() = default;

bool FlashWidget::StartMovie(const std::string& path) {
    if (!mPlayer) return false;
    if (!mPlayer->LoadMovie(AbsolutePathOf(path))) return false;
    if (mPauseCount == 0 && !mPlayer->Play()) return false;
    // A pointer already resting on the widget may cause no move event, so the new movie is told
    // its position now.
    if (mManager && mIsOver) OnPointerMove(mManager->mLastPointerX - mX, mManager->mLastPointerY - mY);
    // Started while paused, it plays once the last pause is lifted.
    mPlayState = mPauseCount == 0 ? PLAYING : STOPPED;
    return true;
}

void FlashWidget::Pause() {
    ++mPauseCount;
    // A finished movie keeps its state while pauses are still counted, so lifting them does not
    // start it again.
    if (mPlayState == FINISHED) return;
    mPlayState = STOPPED;
    if (mPauseCount == 1 && mPlayer) mPlayer->StopPlay();
}

void FlashWidget::Unpause() {
    // Pauses are paired: the count never drops below 0.
    if (mPauseCount == 0) return;
    // Two calls of Pause need two of Unpause before the movie goes on.
    if (--mPauseCount != 0 || mPlayState == FINISHED) return;
    if (!mPlayer) return;
    mPlayState = PLAYING;
    mPlayer->Play();
}

void FlashWidget::Tick() {
    Widget::Tick();
    if (mPauseWhenInactive) {
        WidgetHost* host = GetHost();
        // Without a host the application counts as focused.
        bool focused = !host || host->HasFocus();
        if (!focused) {
            // The flag limits a whole stretch without focus to one pause. Only that pause is
            // lifted later, so a movie paused elsewhere stays paused.
            if (!mPausedForInactivity) {
                Pause();
                mPausedForInactivity = true;
            }
            return;
        }
        if (mPausedForInactivity) {
            Unpause();
            mPausedForInactivity = false;
        }
    }
    if (mPlayState == PLAYING && mPauseCount == 0 && mPlayer && !mPlayer->IsPlaying()) {
        // Set before the callback, so that a listener starting another movie from it does not have
        // its PLAYING state overwritten.
        mPlayState = FINISHED;
        if (mListener) mListener->OnFlashFinished(mId);
    }
    if (mNeedsRedraw) Invalidate();
}

void FlashWidget::Paint(Graphics& g) {
    PaintBackground(g);
    mNeedsRedraw = false;
}

void FlashWidget::PaintBackground(Graphics& g) {
    if (mBackgroundColor.mAlpha != 0) {
        g.SetColor(mBackgroundColor);
        g.FillRect(0, 0, mWidth, mHeight);
    }
    if (!mBackgroundImage) return;
    // A source rectangle with no width or height stands for the whole image.
    if (mBackgroundRect.mWidth != 0 && mBackgroundRect.mHeight != 0)
        g.DrawImageAt(mBackgroundImage, 0, 0, mBackgroundRect);
    else
        g.DrawImageAt(mBackgroundImage, 0, 0);
}

void FlashWidget::SetBounds(int x, int y, int width, int height) {
    Widget::SetBounds(x, y, width, height);
    mDirtyRect = Rect(x, y, width, height);
    mNeedsRedraw = true;
    if (mPlayer) mPlayer->SetBounds(x, y, width, height);
}

void FlashWidget::Send(uint32_t message, uint32_t keyFlags, int x, int y) {
    if (!mPlayer) return;
    WidgetPoint s = GetScreenPosition();
    // With the widget at screen x 100, a local x of 5 is sent as 105.
    mPlayer->SendPointerMessage(message, keyFlags, x + s.x, y + s.y);
}

void FlashWidget::OnPointerMove(int x, int y) { Send(kMouseMove, 0, x, y); }

void FlashWidget::OnPointerButtonDown(int x, int y, int button, int clicks) {
    (void)clicks;
    if (button == 0) Send(kLeftDown, kLeftButtonFlag, x, y);
}

void FlashWidget::OnPointerButtonUp(int x, int y, int button, int clicks) {
    (void)clicks;
    if (button == 0) Send(kLeftUp, 0, x, y);
}

void FlashWidget::OnPointerDrag(int x, int y) {
    // The move carries the left button flag, so it is sent only while that button is really down.
    if (mManager && (mManager->mPhysicalButtons & 1)) Send(kMouseMove, kLeftButtonFlag, x, y);
}

void FlashWidget::OnMouseLeft() {
    // The player sees the pointer one pixel above and left of the widget's corner.
    OnPointerMove(-1, -1);
    SelectCursor(0);
}

}  // namespace Plinth
