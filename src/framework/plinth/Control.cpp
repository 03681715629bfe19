/*
 * Backs each control with an engine widget of its own, to which it hands position, size,
 * visibility and tree changes. Parentage is held twice, in the engine's child list and in the
 * parent pointer of the widget, and add_child, detach and the destructor change both together.
 * Moves and resizes pass through a hook that may alter or cancel them, then through one that runs
 * after the change. The virtual hooks here do nothing and accept no event, so a derived class
 * overrides just what it needs.
 */
#include "framework/plinth/Control.h"

#include <algorithm>
#include <vector>

#include "engine/graphics/Graphics.h"
#include "framework/plinth/Control_Impl_.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"

namespace zelvo::plinth {

Control::Control() : impl_(std::make_unique<Control_Impl_>(*this, std::string())) {}

Control::Control(const std::string& skin_path) : impl_(std::make_unique<Control_Impl_>(*this, skin_path)) {
    // The hooks that set_position and set_size call resolve to this class's empty ones while the
    // base is being built, so a derived class is not told of its first placement.
    place_from_skin();
}

Control::Control(Control& parent, const std::string& skin_path) : Control(skin_path) {
    parent.add_child(*this);
}

Control::~Control() {
    detach();
    // Children outlive this control only as parentless controls.
    const std::vector<Plinth::Widget*> children(impl_->mChildren.begin(), impl_->mChildren.end());
    // The loop walks a copy of the list, because DetachChild changes mChildren and would upset
    // iterators into it.
    for (Plinth::Widget* child : children) {
        // A plain engine widget among the children gives a null cast: it has no parent pointer to
        // clear and is just detached.
        if (auto* impl = dynamic_cast<Control_Impl_*>(child)) impl->parent = nullptr;
        impl_->DetachChild(child);
    }
}

void Control::place_from_skin() {
    if (impl_->skin_path().empty()) return;
    Skin* s = skin();
    if (!s) return;
    set_position(s->position(impl_->skin_path()));
    set_size(s->dimensions(impl_->skin_path()));
}

std::shared_ptr<Control> Control::tooltip() const { return impl_->tooltip; }
EventResult Control::accepts(events::Event&) { return false; }
EventResult Control::handle(events::Event&) { return false; }
void Control::draw(Plinth::Graphics&) {}
void Control::on_moving(Point&) {}
void Control::on_moved() {}
void Control::on_resizing(Point&) {}
void Control::on_resized() {}
void Control::on_cursor_move(int, int) {}
void Control::on_cursor_enter() {}
void Control::on_cursor_leave() {}
void Control::on_select_press(int, int) {}
void Control::on_select_release(int, int) {}
void Control::on_open(int, int) {}
void Control::on_context_press(int, int) {}
void Control::on_context_release(int, int) {}
void Control::on_context_open(int, int) {}

void Control::add_child(Control& child) {
    // Leaving the old parent first keeps the child out of two child lists at once; for a child
    // without a parent this does nothing.
    child.detach();
    impl_->AttachChild(child.impl_.get());
    child.impl_->parent = this;
}

void Control::detach() {
    // Just the link to a parent control is undone here. A widget attached straight to an engine
    // container has a null parent pointer and stays where it is.
    if (!impl_->parent) return;
    impl_->parent->impl_->DetachChild(impl_.get());
    impl_->parent = nullptr;
}

Control* Control::parent() const { return impl_->parent; }

void Control::set_visible(bool visible) { impl_->SetVisible(visible); }
bool Control::is_visible() const { return impl_->mVisible; }
void Control::set_enabled(bool enabled) { impl_->SetInactive(!enabled); }
bool Control::is_enabled() const { return !impl_->mInactive; }
void Control::set_hand_cursor(bool hand) { impl_->mHandCursor = hand; }
void Control::let_pointer_through() { impl_->mHitTestable = false; }
void Control::invalidate() { impl_->InvalidateChild(impl_.get()); }

const std::string& Control::skin_path() const { return impl_->skin_path(); }
Point Control::position() const { return {impl_->mX, impl_->mY}; }

Point Control::absolute_position() const {
    const Plinth::WidgetPoint p = impl_->GetScreenPosition();
    return {p.x, p.y};
}

Point Control::size() const { return {impl_->mWidth, impl_->mHeight}; }

void Control::set_position(Point position) {
    if (position == this->position()) return;
    // The hook gets the local copy by reference, hence the second comparison. On a move from (10,
    // 10) to (50, 10), a hook that sets x back to 10 makes both points equal, so the widget stays
    // and on_moved does not run.
    on_moving(position);
    if (position == this->position()) return;
    impl_->MoveTo(position.x, position.y);
    on_moved();
}

void Control::set_size(Point size) {
    // Clamping comes before the comparison, so asking for (-5, 20) on a control of size (0, 20) is
    // no change and runs no hook. The size is not clamped again after on_resizing, so that hook
    // has to keep it non-negative.
    size = {std::max(size.x, 0), std::max(size.y, 0)};
    if (size == this->size()) return;
    on_resizing(size);
    if (size == this->size()) return;
    impl_->SetBounds(impl_->mX, impl_->mY, size.x, size.y);
    on_resized();
}

bool Control::contains(Point p) const {
    const Point a = absolute_position();
    // A control at x 100 with width 50 covers 100 to 149; one with a zero width or height contains
    // no point.
    return a.x <= p.x && p.x < a.x + impl_->mWidth && a.y <= p.y && p.y < a.y + impl_->mHeight;
}

void Control::set_tooltip(std::shared_ptr<Control> tooltip) { impl_->tooltip = std::move(tooltip); }

void Control::draw_to(Plinth::Graphics& g, int x, int y) {
    if (!is_visible()) return;
    Plinth::Graphics copy(g);
    // The offsets are replaced, not added to, so a translation already set in the caller's
    // graphics does not shift the drawing.
    copy.mTransX = static_cast<float>(x);
    copy.mTransY = static_cast<float>(y);
    Plinth::PassFlags flags;
    flags.mAtOrAboveModal = flags.mBelowModal = Plinth::PASS_DRAW | Plinth::PASS_CLIP;
    impl_->PaintTree(&flags, copy);
}

Plinth::Widget& Control::widget() const { return *impl_; }

Control* Control::of_widget(Plinth::Widget* widget) {
    auto* impl = dynamic_cast<Control_Impl_*>(widget);
    return impl ? &impl->owner() : nullptr;
}

void align_control(Control& control, const std::string& skin_path) {
    Skin* s = skin();
    if (!s || !s->has_attribute(skin_path, "align") || !s->has_attribute(skin_path, "position")) return;
    Point p = s->position(skin_path);
    const std::string align = s->attribute(skin_path, "align");
    // With a skin x of 400 and a width of 101, "center" gives 400 - 50 = 350 and "right" gives
    // 299; another text leaves x as it is. The control's current size is used, so it must be set
    // before this call.
    if (align == "center") p.x -= control.size().x / 2;
    if (align == "right") p.x -= control.size().x;
    control.set_position(p);
}

}  // namespace zelvo::plinth
