/*
 * Turns presses, drags, ticks and arrow buttons into one scroll value and draws the thumb that
 * shows it. User input ends in ScrollToValue, which stores the value, lets UpdateScrollState clamp
 * it, then notifies the listener. The same update disables the bar, and may hide it, when the page
 * holds everything. Thumb length and position are computed on demand from the value and the
 * bounds, so painting and hit testing agree.
 */
#include "engine/widgets/ScrollbarWidget.h"

#include <algorithm>

#include "engine/graphics/Graphics.h"

namespace Plinth {

namespace {

// The nearest integer, halves up, for positive values.
int Round(double v) { return int(v + 0.5); }

// A ratio whose divisor is not positive counts as 0, so no NaN or infinity reaches the geometry.
double Ratio(double a, double b) { return b > 0 ? a / b : 0.0; }

}  // namespace

ScrollbarWidget::ScrollbarWidget(int id, ScrollListener* listener) : mId(id), mScrollListener(listener) {
    SetInactive(true);
    mUpButton = new ScrollbuttonWidget(0, this);
    mDownButton = new ScrollbuttonWidget(1, this);
    for (ScrollbuttonWidget* b : {mUpButton, mDownButton}) {
        b->SetInactive(true);
        AttachChild(b);
    }
}

ScrollbarWidget::~ScrollbarWidget() {
    if (mParent) mParent->DetachChild(this);
    DetachAllChildren(true, false);
}

void ScrollbarWidget::Notify() {
    if (mScrollListener) mScrollListener->OnScrollPositionChanged(mId, mValue);
}

// Turning this on hides the bar and its buttons at once, even if needed; the next
// UpdateScrollState shows them again in that case. Turning it off leaves visibility as it is.
void ScrollbarWidget::SetHideWhenNotNeeded(bool hide) {
    mHideWhenNotNeeded = hide;
    if (!hide) return;
    SetVisible(false);
    mUpButton->SetVisible(false);
    mDownButton->SetVisible(false);
}

void ScrollbarWidget::SetMaximum(double maximum) {
    mMaximum = maximum;
    UpdateScrollState();
    Invalidate();
}

void ScrollbarWidget::SetPageSize(double pageSize) {
    mPageSize = pageSize;
    UpdateScrollState();
    Invalidate();
}

// The listener hears of each call, even with an unchanged value; a value that had to be clamped is
// reported by UpdateScrollState first and then again here.
void ScrollbarWidget::ScrollToValue(double value) {
    mValue = value;
    UpdateScrollState();
    Notify();
    Invalidate();
}

// Sets flags only; ResizeScrollbar has to run afterwards to move the buttons.
void ScrollbarWidget::SetHorizontal(bool horizontal) {
    mHorizontal = horizontal;
    mUpButton->mHorizontal = horizontal;
    mDownButton->mHorizontal = horizontal;
}

// Buttons are squares as thick as the bar, placed in the bar's own coordinates: a vertical 16 by
// 200 bar has its second button at y 184 and a track of 200 - 32 = 168. GetTrackLength relies on
// the squares when it reads mWidth for both directions.
void ScrollbarWidget::ResizeScrollbar(int x, int y, int width, int height) {
    SetBounds(x, y, width, height);
    if (mHorizontal) {
        mUpButton->SetBounds(0, 0, height, height);
        mDownButton->SetBounds(width - height, 0, height, height);
    } else {
        mUpButton->SetBounds(0, 0, width, width);
        mDownButton->SetBounds(0, height - width, width, width);
    }
}

bool ScrollbarWidget::IsAtEnd() { return mMaximum - mPageSize - mValue <= 1; }

void ScrollbarWidget::ScrollToEnd() {
    mValue = mMaximum - mPageSize;
    UpdateScrollState();
    ScrollToValue(mValue);
}

int ScrollbarWidget::GetTrackLength() {
    // A bar shorter than its two buttons has no track rather than a negative one.
    return std::max(0, (mHorizontal ? mWidth : mHeight) - 2 * mUpButton->mWidth);
}

// The thumb takes the page's share of the track, at least 8 pixels: track 168, maximum 100 and
// page 25 give 42.
int ScrollbarWidget::GetThumbLength() {
    if (mPageSize > mMaximum) return 0;
    return std::max(8, Round(Ratio(GetTrackLength(), mMaximum) * mPageSize));
}

int ScrollbarWidget::GetThumbPosition() {
    int start = mUpButton->mWidth;
    if (mPageSize > mMaximum) return start;
    // The value's share of its range becomes the same share of the free travel. With 126 pixels of
    // travel, value 25 out of 75 and a 16-pixel button, the result is 42 + 16 = 58.
    double travel = GetTrackLength() - GetThumbLength();
    return Round(Ratio(travel * mValue, mMaximum - mPageSize)) + start;
}

int ScrollbarWidget::ThumbHitTest(int x, int y) {
    int p = mHorizontal ? x : y;
    int pos = GetThumbPosition();
    if (p < pos) return -1;
    if (p < pos + GetThumbLength()) return 0;
    return 1;
}

void ScrollbarWidget::ScrollToThumbOffset(int offset) {
    // A thumb that fills the track has nowhere to travel: the ratio counts as 0.
    double travel = GetTrackLength() - GetThumbLength();
    ScrollToValue(Ratio((mMaximum - mPageSize) * offset, travel));
}

void ScrollbarWidget::UpdateScrollState() {
    double old = mValue;
    // The upper limit goes first: when the page exceeds the maximum it is negative, and the second
    // test brings the value back to 0.
    if (mValue > mMaximum - mPageSize) mValue = mMaximum - mPageSize;
    if (mValue < 0) mValue = 0;
    bool notNeeded = !(mPageSize < mMaximum);
    SetInactive(notNeeded);
    mUpButton->SetInactive(notNeeded);
    mDownButton->SetInactive(notNeeded);
    if (mHideWhenNotNeeded) {
        SetVisible(!notNeeded);
        mUpButton->SetVisible(!notNeeded);
        mDownButton->SetVisible(!notNeeded);
    }
    // Notified last, so the listener sees the clamped value and the settled state of the buttons.
    if (mValue != old) Notify();
}

void ScrollbarWidget::OnPointerPress(int x, int y, int code) {
    Widget::OnPointerPress(x, y, code);
    if (!mInactive) {
        switch (ThumbHitTest(x, y)) {
            case -1:
                ScrollToValue(mValue - mPageSize);
                mPagingState = 1;
                mPagingRepeat = 0;
                break;
            case 0:
                mDragging = true;
                mDragStartThumb = GetThumbPosition();
                mDragStartX = x;
                mDragStartY = y;
                break;
            default:
                ScrollToValue(mValue + mPageSize);
                mPagingState = 2;
                mPagingRepeat = 0;
                break;
        }
    }
    // Tick tests this point for paging repeats while the pointer rests.
    mLastX = x;
    mLastY = y;
}

void ScrollbarWidget::OnPointerDrag(int x, int y) {
    if (mDragging) ScrollToThumbOffset(mDragStartThumb + (mHorizontal ? x - mDragStartX : y - mDragStartY));
    mLastX = x;
    mLastY = y;
}

void ScrollbarWidget::OnPointerReleased(int x, int y) {
    (void)x, (void)y;
    mPagingState = 0;
    mDragging = false;
    Invalidate();
}

void ScrollbarWidget::Tick() {
    Widget::Tick();
    if (mPagingState == 0) return;
    int wanted = mPagingState == 1 ? -1 : 1;
    if (ThumbHitTest(mLastX, mLastY) == wanted) {
        // The first repeat comes on the 25th tick, later ones every 5 ticks because the counter
        // restarts at 20. Paging ends once the thumb reaches the pointer.
        if (++mPagingRepeat >= 25) {
            ScrollToValue(mPagingState == 1 ? mValue - mPageSize : mValue + mPageSize);
            mPagingRepeat = 20;
        }
    } else {
        mPagingState = 0;
        Invalidate();
    }
}

void ScrollbarWidget::Paint(Graphics& g) {
    int pos = GetThumbPosition();
    int len = GetThumbLength();
    const Color dark(48, 48, 48), light(232, 232, 232);
    g.SetColor(mPagingState == 1 ? dark : light);
    if (mHorizontal)
        g.FillRect(0, 0, pos, mHeight);
    else
        g.FillRect(0, 0, mWidth, pos);
    if (len > 0) {
        if (mHorizontal)
            PaintThumb(g, pos, 0, len, mHeight);
        else
            PaintThumb(g, 0, pos, mWidth, len);
    }
    g.SetColor(mPagingState == 2 ? dark : light);
    if (mHorizontal)
        g.FillRect(pos + len, 0, mWidth - pos - len, mHeight);
    else
        g.FillRect(0, pos + len, mWidth, mHeight - pos - len);
}

void ScrollbarWidget::PaintThumb(Graphics& g, int x, int y, int w, int h) {
    g.SetColor(Color(212, 212, 212));
    g.FillRect(x, y, w, h);
    g.SetColor(Color(255, 255, 255));
    g.FillRect(x + 1, y + 1, w - 2, 1);
    g.FillRect(x + 1, y + 1, 1, h - 2);
    g.SetColor(Color(0, 0, 0));
    g.FillRect(x, y + h - 1, w, 1);
    g.FillRect(x + w - 1, y, 1, h);
    // Grey has to follow white: it takes over the two corner pixels that both edges cover.
    g.SetColor(Color(132, 132, 132));
    g.FillRect(x + 1, y + h - 2, w - 2, 1);
    g.FillRect(x + w - 2, y + 1, 1, h - 2);
}

void ScrollbarWidget::Step(int buttonId) { ScrollToValue(buttonId == 1 ? mValue + 1 : mValue - 1); }

void ScrollbarWidget::OnButtonPressed(int id) {
    mArrowRepeat = 0;
    Step(id);
}

void ScrollbarWidget::OnButtonHeld(int id) {
    // The 25th held call steps, and resetting to 24 makes each later call step too.
    if (++mArrowRepeat > 24) {
        Step(id);
        mArrowRepeat = 24;
    }
}

}  // namespace Plinth
