/*
 * Passes the engine's paint and pointer calls on to the owning control, sorting button numbers and
 * click counts into separate press, open and release hooks.
 */
#include "framework/plinth/Control_Impl_.h"

#include "framework/plinth/Control.h"

namespace zelvo::plinth {

namespace {

constexpr int kLeftButton = 0;
constexpr int kRightButton = 1;
constexpr int kSingleClick = 1;
constexpr int kDoubleClick = 2;

}  // namespace

void Control_Impl_::Paint(Plinth::Graphics& g) { owner_.draw(g); }

void Control_Impl_::OnMouseEntered() { owner_.on_cursor_enter(); }

void Control_Impl_::OnMouseLeft() { owner_.on_cursor_leave(); }

void Control_Impl_::OnPointerMove(int x, int y) { owner_.on_cursor_move(x, y); }

// The four cases exclude each other: button 0 with a count of 2 runs on_open and not
// on_select_press. Other buttons and higher counts match nothing and are dropped.
void Control_Impl_::OnPointerButtonDown(int x, int y, int button, int clicks) {
    if (button == kLeftButton && clicks == kSingleClick) owner_.on_select_press(x, y);
    if (button == kLeftButton && clicks == kDoubleClick) owner_.on_open(x, y);
    if (button == kRightButton && clicks == kSingleClick) owner_.on_context_press(x, y);
    if (button == kRightButton && clicks == kDoubleClick) owner_.on_context_open(x, y);
}

void Control_Impl_::OnPointerButtonUp(int x, int y, int button, int clicks) {
    // The control has no release hook for double clicks, so a count other than 1 ends here.
    if (clicks != kSingleClick) return;
    if (button == kLeftButton) owner_.on_select_release(x, y);
    if (button == kRightButton) owner_.on_context_release(x, y);
}

}  // namespace zelvo::plinth
