/*
 * Draws a scroll bar's arrow from skin images and turns a press into a one-unit scroll. The engine
 * reports the press to the nested listener, which reads the bar's value and asks the bar to
 * scroll; the bar's own listener then moves the list. Mouse events only swap the current image,
 * and Paint draws it or falls back to the engine's arrow.
 */
#include "framework/plinth/ScrollBarButton.h"

#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/ScrollBar.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/impl/SkinnedWidget.h"

namespace zelvo::plinth {

ScrollBarButton::ScrollBarButton(ScrollBar& bar, int direction, const std::string& skin_path)
    : Plinth::ScrollbuttonWidget(direction, nullptr), bar_(bar), listener_(*this) {
    mDirection = direction;
    mListener = &listener_;
    const Skin& s = impl::required_skin();
    try {
        normal_ = s.image(skin_path + "/normal");
        active_ = s.image(skin_path + "/active");
        selected_ = s.image(skin_path + "/selected");
        // Reached only when all three images loaded; otherwise the pointer is still null after
        // construction.
        current_ = normal_.GetImage();
    } catch (const std::exception&) {
        // The engine paints its own arrow.
    }
    // The bar now has this button as a child, but its up or down slot is set separately by
    // replace_button.
    bar_.AttachChild(this);
}

void ScrollBarButton::show(Plinth::MemoryImage* image) {
    current_ = image;
    Invalidate();
}

void ScrollBarButton::Paint(Plinth::Graphics& g) {
    if (current_)
        g.DrawImageAt(current_, 0, 0);
    else
        Plinth::ScrollbuttonWidget::Paint(g);
}

void ScrollBarButton::OnMouseEntered() {
    Plinth::ScrollbuttonWidget::OnMouseEntered();
    show(active_.GetImage());
}

void ScrollBarButton::OnMouseLeft() {
    Plinth::ScrollbuttonWidget::OnMouseLeft();
    show(normal_.GetImage());
}

void ScrollBarButton::OnPointerPress(int x, int y, int code) {
    show(selected_.GetImage());
    Plinth::ScrollbuttonWidget::OnPointerPress(x, y, code);
}

void ScrollBarButton::OnPointerReleased(int x, int y) {
    Plinth::ScrollbuttonWidget::OnPointerReleased(x, y);
    show(active_.GetImage());
}

void ScrollBarButton::BL::OnButtonPressed(int) {
    ScrollBar& bar = owner_.bar_;
    // A bar that is on no list ignores its arrows.
    if (!bar.list()) return;
    const int direction = owner_.mDirection;
    // From value 5, up or left asks for 4 and down or right for 6. No limit is applied here.
    if (direction == kUp || direction == kLeft) bar.ScrollToValue(bar.mValue - 1.0);
    if (direction == kDown || direction == kRight) bar.ScrollToValue(bar.mValue + 1.0);
}

}  // namespace zelvo::plinth
