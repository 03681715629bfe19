/*
 * Declares a scroll bar and the listener that receives its position. The largest value is mMaximum
 * - mPageSize, or 0 if the page is larger than the maximum. Limits are set through SetMaximum and
 * SetPageSize, since writing the fields directly skips the clamping, the button states and the
 * notification.
 */
#pragma once
#include "engine/widgets/ButtonWidget.h"
#include "engine/widgets/ScrollbuttonWidget.h"
#include "engine/widgets/Widget.h"

namespace Plinth {

class ScrollListener {
public:
    virtual ~ScrollListener() = default;
    // Called from inside the bar's setters, also with an unchanged value, so a handler that calls
    // ScrollToValue unconditionally would recurse without end.
    virtual void OnScrollPositionChanged(int id, double value) = 0;
};

// A vertical or horizontal scroll bar with two arrow buttons (its children), a draggable thumb
// and paging with auto-repeat. Button 0 scrolls towards smaller values.
class ScrollbarWidget : public Widget, public ButtonListener {
public:
    ScrollbuttonWidget* mUpButton;    // owned
    ScrollbuttonWidget* mDownButton;  // owned
    bool mHideWhenNotNeeded = false;
    int mId;
    double mValue = 0;
    double mMaximum = 0;
    double mPageSize = 0;
    bool mHorizontal = false;
    bool mDragging = false;
    int mDragStartThumb = 0;
    int mDragStartX = 0;
    int mDragStartY = 0;
    int mPagingState = 0;  // 0 none, 1 towards smaller values, 2 towards larger ones
    // Ticks counted since paging began, set back to 20 after each repeat.
    int mPagingRepeat = 0;
    int mArrowRepeat = 0;
    // Last pressed or dragged point, which Tick compares with the thumb.
    int mLastX = 0;
    int mLastY = 0;
    // Not owned; may be null.
    ScrollListener* mScrollListener;

    ScrollbarWidget(int id, ScrollListener* listener);
    ~ScrollbarWidget() override;

    void Tick() override;
    void Paint(Graphics& g) override;
    void OnPointerPress(int x, int y, int code) override;
    void OnPointerReleased(int x, int y) override;
    void OnPointerDrag(int x, int y) override;

    virtual void SetHideWhenNotNeeded(bool hide);
    virtual void SetMaximum(double maximum);
    virtual void SetPageSize(double pageSize);
    virtual void ScrollToValue(double value);
    virtual void SetHorizontal(bool horizontal);
    virtual void ResizeScrollbar(int x, int y, int width, int height);
    virtual bool IsAtEnd();
    virtual void ScrollToEnd();
    virtual void PaintThumb(Graphics& g, int x, int y, int width, int height);
    virtual int GetTrackLength();
    virtual int GetThumbLength();
    virtual int GetThumbPosition();
    virtual void UpdateScrollState();
    virtual void ScrollToThumbOffset(int offset);
    virtual int ThumbHitTest(int x, int y);

    void OnButtonPressed(int id) override;
    void OnButtonHeld(int id) override;

private:
    void Notify();
    void Step(int buttonId);
};

}  // namespace Plinth
