#include "framework/plinth/ScreenSystem.h"

#include <algorithm>
#include <map>
#include <vector>

#include "engine/app/PlinthAppBase.h"
#include "engine/widgets/WidgetManager.h"
#include "framework/plinth/App.h"
#include "framework/plinth/BasicScreen.h"
#include "framework/plinth/Control.h"
#include "framework/plinth/CursorEvents.h"
#include "framework/plinth/Input.h"
#include "framework/plinth/KeyboardEvents.h"
#include "framework/plinth/ScreenControl.h"
#include "framework/plinth/SkinSettings.h"
#include "platform/window/messages.h"

namespace zelvo::plinth {

namespace {

constexpr uint32_t kRepeatBit = 1u << 30;
// A tooltip stands this far from the control it explains.
constexpr int kTooltipGap = 2;

// The top-level widget that holds the control: its ancestor attached to the manager itself; null
// when the control is on no layer.
Plinth::Widget* layer_of(const Control& control, const Plinth::WidgetManager& manager) {
    Plinth::WidgetContainer* node = &control.widget();
    while (node->mParent && node->mParent != &manager) node = node->mParent;
    return node->mParent ? dynamic_cast<Plinth::Widget*>(node) : nullptr;
}

Point point_of(int32_t lParam) {
    return {static_cast<int16_t>(lParam & 0xFFFF),
            static_cast<int16_t>((static_cast<uint32_t>(lParam) >> 16) & 0xFFFF)};
}

}  // namespace

struct ScreenSystem::Impl {
    // A collected control and a token that expires with it, so that a handler's callback may
    // destroy controls later in the list.
    struct Collected {
        Control* control;
        std::weak_ptr<const void> alive;
    };

    ScreenSystem& owner;
    Plinth::WidgetManager* widgets;
    ResourceManager* resources;
    Input input;
    std::vector<Collected> collected;
    events::Event* current = nullptr;
    int modal_count = 0;
    std::shared_ptr<Control> tooltip;
    // The control that offered the tooltip shown, and a token that expires with it.
    const Control* tooltip_owner = nullptr;
    std::weak_ptr<const void> tooltip_owner_alive;
    // A tooltip found for a point and the control that offers it.
    struct FoundTooltip {
        std::shared_ptr<Control> tooltip;
        const Control* owner = nullptr;
    };
    // Each attached screen and whether it was attached modal.
    std::map<BasicScreen*, bool> attached;
    // An overlay shown over a control, and tokens that expire with either.
    struct Anchor {
        std::weak_ptr<const void> overlay_alive;
        const Control* over = nullptr;
        std::weak_ptr<const void> over_alive;
    };
    std::map<const Control*, Anchor> anchors;
    // The controls under the pointer may not know it is there: a modal screen above them went,
    // or a motion came while the screens were about to change.
    bool pointer_unseen = false;

    Impl(ScreenSystem& owner, Plinth::WidgetManager* widgets, ResourceManager* resources)
        : owner(owner), widgets(widgets), resources(resources) {}

    void dispatch_event(events::Event& event);
    void show_pointer_again();
    void collect(Control& control);
    void collect_handlers();
    void run_handlers(events::Event& event);
    void check_tooltip(Point p);
    void hover(Point p);
    FoundTooltip find_tooltip(Point p);
    static FoundTooltip find_control_tooltip(Control& control, Point p);
    void show_tooltip(const FoundTooltip& found);
    void place_tooltip(const Control& owner);
    void release_tooltip();
    void forget_tooltip();
    bool tooltip_owner_shown() const;
};

ScreenSystem::ScreenSystem(Plinth::WidgetManager* widgets, ResourceManager* resources)
    : impl_(std::make_unique<Impl>(*this, widgets, resources)) {}

ScreenSystem::~ScreenSystem() { impl_->release_tooltip(); }

// A tooltip goes with the control that showed it: when its screen leaves or is covered, or the
// control is hidden, disabled or gone, without waiting for the pointer to move.
void ScreenSystem::on_updated() {
    if (impl_->tooltip && !impl_->tooltip_owner_shown()) impl_->release_tooltip();
    impl_->show_pointer_again();
}

Plinth::WidgetManager* ScreenSystem::widget_manager() const { return impl_->widgets; }
ResourceManager* ScreenSystem::resource_manager() const { return impl_->resources; }
const Input& ScreenSystem::input() const { return impl_->input; }
int ScreenSystem::modal_count() const { return impl_->modal_count; }
std::shared_ptr<Control> ScreenSystem::tooltip() const { return impl_->tooltip; }

void ScreenSystem::set_cursor(int cursor) {
    Plinth::PlinthAppBase* app = Plinth::PlinthAppBase::Current();
    if (app && app->GetSelectedCursor() != cursor) app->SelectCursor(cursor);
}

void ScreenSystem::switch_screen_mode(bool windowed, bool use3d) {
    if (Plinth::PlinthAppBase* app = Plinth::PlinthAppBase::Current())
        app->ChangeScreenMode(windowed, use3d, false);
}

void ScreenSystem::show_overlay(Control& overlay, const Control* over) {
    Plinth::WidgetManager* manager = impl_->widgets;
    if (!manager) return;
    Plinth::Widget* below = over ? layer_of(*over, *manager) : nullptr;
    manager->AttachChild(&overlay.widget());
    if (below) manager->PlaceAbove(&overlay.widget(), below);
    // Overlays may go without being hidden: their entries go once another is shown.
    std::erase_if(impl_->anchors, [](const auto& entry) { return entry.second.overlay_alive.expired(); });
    if (over)
        impl_->anchors[&overlay] = {overlay.life(), over, over->life()};
    else
        impl_->anchors.erase(&overlay);
}

void ScreenSystem::hide_overlay(Control& overlay) {
    impl_->anchors.erase(&overlay);
    Plinth::WidgetManager* manager = impl_->widgets;
    if (manager && manager->HasChild(&overlay.widget())) manager->DetachChild(&overlay.widget());
}

const Control* ScreenSystem::shown_for(const Control& top) const {
    if (&top == impl_->tooltip.get())
        return impl_->tooltip_owner_alive.expired() ? nullptr : impl_->tooltip_owner;
    const auto found = impl_->anchors.find(&top);
    if (found == impl_->anchors.end()) return nullptr;
    const Impl::Anchor& anchor = found->second;
    return anchor.overlay_alive.expired() || anchor.over_alive.expired() ? nullptr : anchor.over;
}

void ScreenSystem::paint_layers(Plinth::Graphics& g) const {
    if (impl_->widgets) impl_->widgets->PaintAllTo(g);
}

bool is_3d_accelerated() {
    Plinth::PlinthAppBase* app = Plinth::PlinthAppBase::Current();
    return app && app->Is3DTestPassed();
}

void ScreenSystem::attach(screens::Screen* screen, bool modal) {
    auto* basic = dynamic_cast<BasicScreen*>(screen);
    if (!basic || !impl_->widgets) return;
    // A screen pushed again moves to the top: its old layer and count go first.
    detach(basic);
    Plinth::Widget* root = &basic->control().widget();
    // A modal screen shows the screens below it: a change in it repaints them where it changed.
    root->mSeeThrough = modal;
    if (modal)
        impl_->widgets->PushModalLayer(root, Plinth::ModalMasks{kModalAddMask, kModalRemoveMask});
    else
        impl_->widgets->PushModalLayerWithDefaults(root);
    impl_->widgets->AttachChild(root);
    if (modal) ++impl_->modal_count;
    impl_->attached.emplace(basic, modal);
    basic->on_pushed();
}

void ScreenSystem::attach_screen(screens::Screen* screen) { attach(screen, false); }
void ScreenSystem::attach_modal_screen(screens::Screen* screen) { attach(screen, true); }

void ScreenSystem::detach(BasicScreen* screen) {
    auto found = impl_->attached.find(screen);
    if (found == impl_->attached.end()) return;
    const bool modal = found->second;
    impl_->attached.erase(found);
    Plinth::Widget* root = &screen->control().widget();
    if (impl_->widgets) {
        impl_->widgets->DropModalLayer(root);
        if (impl_->widgets->HasChild(root)) impl_->widgets->DetachChild(root);
    }
    if (modal) {
        --impl_->modal_count;
        impl_->pointer_unseen = true;
    }
}

void ScreenSystem::detach_top_screen() {
    auto* basic = dynamic_cast<BasicScreen*>(top_screen());
    if (!basic) return;
    detach(basic);
    basic->on_popped();
}

void ScreenSystem::detach_covered_screen(screens::Screen* screen) {
    auto* basic = dynamic_cast<BasicScreen*>(screen);
    if (!basic) return;
    detach(basic);
    basic->on_popped();
}

void ScreenSystem::forget_basic_screen(BasicScreen* screen) { detach(screen); }

void ScreenSystem::dispatch_message(uint32_t message, uint32_t wParam, int32_t lParam) {
    Impl& d = *impl_;
    Input& input = d.input;
    const int repeat = (static_cast<uint32_t>(lParam) & kRepeatBit) ? 1 : 0;
    switch (message) {
        case platform::WM_KEYDOWN:
        case platform::WM_SYSKEYDOWN: {
            KeyPressEvent e(input, static_cast<int>(wParam), repeat);
            d.dispatch_event(e);
            input.set_key_state(static_cast<int>(wParam), true);
            break;
        }
        case platform::WM_KEYUP:
        case platform::WM_SYSKEYUP: {
            KeyReleaseEvent e(input, static_cast<int>(wParam));
            d.dispatch_event(e);
            input.set_key_state(static_cast<int>(wParam), false);
            break;
        }
        case platform::WM_CHAR:
        case platform::WM_SYSCHAR: {
            CharEvent e(input, static_cast<char>(wParam & 0xFF), static_cast<uint8_t>(repeat));
            d.dispatch_event(e);
            break;
        }
        case platform::WM_MOUSEMOVE: {
            const Point p = point_of(lParam);
            d.check_tooltip(p);
            const Point previous = input.cursor();
            input.set_cursor(p);
            if (!requests_empty()) d.pointer_unseen = true;
            PositionEvent e(input, {p.x - previous.x, p.y - previous.y});
            d.dispatch_event(e);
            break;
        }
        case platform::WM_LBUTTONDOWN: {
            SelectPressEvent e(input);
            d.dispatch_event(e);
            break;
        }
        case platform::WM_LBUTTONUP: {
            SelectReleaseEvent e(input);
            d.dispatch_event(e);
            break;
        }
        case platform::WM_LBUTTONDBLCLK: {
            SelectPressEvent press(input);
            d.dispatch_event(press);
            OpenEvent_ open(input);
            d.dispatch_event(open);
            break;
        }
        case platform::WM_RBUTTONDOWN: {
            ContextPressEvent e(input);
            d.dispatch_event(e);
            break;
        }
        case platform::WM_RBUTTONUP: {
            ContextReleaseEvent e(input);
            d.dispatch_event(e);
            break;
        }
        case platform::WM_RBUTTONDBLCLK: {
            ContextPressEvent press(input);
            d.dispatch_event(press);
            ContextOpenEvent open(input);
            d.dispatch_event(open);
            break;
        }
        case platform::WM_MBUTTONDOWN: {
            MiddlePressEvent e(input);
            d.dispatch_event(e);
            break;
        }
        case platform::WM_MBUTTONUP: {
            MiddleReleaseEvent e(input);
            d.dispatch_event(e);
            break;
        }
        case platform::WM_MOUSEWHEEL: {
            WheelEvent e(input, static_cast<int16_t>((wParam >> 16) & 0xFFFF));
            d.dispatch_event(e);
            break;
        }
        case platform::WM_NCMOUSEMOVE: d.check_tooltip(point_of(lParam)); break;
        case platform::WM_MOUSEHOVER: d.hover(point_of(lParam)); break;
        default: break;
    }
}

void ScreenSystem::Impl::dispatch_event(events::Event& event) {
    // Events between a request and its application would reach screens about to change.
    if (!owner.requests_empty()) return;
    current = &event;
    event.set_handler(nullptr);
    collect_handlers();
    run_handlers(event);
    collected.clear();
    current = nullptr;
}

// The pointer stands where it last moved to, unmoved: the controls now on top light and press
// there, not where they last saw it.
void ScreenSystem::Impl::show_pointer_again() {
    if (!pointer_unseen || !owner.requests_empty()) return;
    pointer_unseen = false;
    if (!widgets || !widgets->mPointerInWindow) return;
    PositionEvent e(input, {0, 0});
    dispatch_event(e);
}

void ScreenSystem::Impl::collect(Control& control) {
    if (!control.is_enabled() || !control.is_visible()) return;
    Plinth::Widget& w = control.widget();
    // Copies: accepts may change the tree.
    const std::vector<Plinth::Widget*> children(w.mChildren.rbegin(), w.mChildren.rend());
    for (Plinth::Widget* child : children)
        if (Control* c = Control::of_widget(child)) collect(*c);
    if (control.accepts(*current)) collected.push_back({&control, control.life()});
}

void ScreenSystem::Impl::collect_handlers() {
    if (!widgets) return;
    const std::vector<Plinth::Widget*> tops(widgets->mChildren.rbegin(), widgets->mChildren.rend());
    for (Plinth::Widget* w : tops)
        if (Control* c = Control::of_widget(w)) collect(*c);
}

void ScreenSystem::Impl::run_handlers(events::Event& event) {
    for (const Collected& entry : collected) {
        if (entry.alive.expired()) continue;
        if (entry.control->handle(event) && !event.handler()) event.set_handler(entry.control);
    }
}

void ScreenSystem::Impl::release_tooltip() {
    if (tooltip && widgets && widgets->mPopupWidget == &tooltip->widget()) widgets->ClosePopupWidget();
    forget_tooltip();
}

void ScreenSystem::Impl::forget_tooltip() {
    tooltip.reset();
    tooltip_owner = nullptr;
    tooltip_owner_alive.reset();
}

// Whether the control that offered the tooltip is where hover could find it again: alive, shown
// and enabled with all its parents, on a layer of the manager no lower than the top screen's.
bool ScreenSystem::Impl::tooltip_owner_shown() const {
    if (!widgets || tooltip_owner_alive.expired()) return false;
    for (const Control* c = tooltip_owner; c; c = c->parent())
        if (!c->is_enabled() || !c->is_visible()) return false;
    Plinth::Widget* layer = layer_of(*tooltip_owner, *widgets);
    if (!layer) return false;
    const auto& tops = widgets->mChildren;
    auto lowest = std::find(tops.begin(), tops.end(), widgets->mModalWidget);
    if (lowest == tops.end()) lowest = tops.begin();
    return std::find(lowest, tops.end(), layer) != tops.end();
}

void ScreenSystem::Impl::check_tooltip(Point p) {
    if (tooltip && !tooltip->contains(p)) {
        forget_tooltip();
        if (widgets) widgets->ClosePopupWidget();
    }
}

void ScreenSystem::Impl::hover(Point p) {
    if (!widgets) return;
    if (tooltip && !widgets->mPopupWidget) forget_tooltip();
    if (tooltip && tooltip->contains(p)) return;
    const FoundTooltip found = find_tooltip(p);
    if (found.tooltip) {
        show_tooltip(found);
    } else {
        forget_tooltip();
        widgets->ClosePopupWidget();
    }
}

ScreenSystem::Impl::FoundTooltip ScreenSystem::Impl::find_tooltip(Point p) {
    for (auto it = widgets->mChildren.rbegin(); it != widgets->mChildren.rend(); ++it) {
        if (Control* c = Control::of_widget(*it))
            if (FoundTooltip found = find_control_tooltip(*c, p); found.tooltip) return found;
        if (*it == widgets->mModalWidget) break;
    }
    return {};
}

ScreenSystem::Impl::FoundTooltip ScreenSystem::Impl::find_control_tooltip(Control& control, Point p) {
    if (!control.is_enabled() || !control.is_visible() || !control.contains(p)) return {};
    Plinth::Widget& w = control.widget();
    for (auto it = w.mChildren.rbegin(); it != w.mChildren.rend(); ++it)
        if (Control* c = Control::of_widget(*it))
            if (FoundTooltip found = find_control_tooltip(*c, p); found.tooltip) return found;
    return {control.tooltip(), &control};
}

void ScreenSystem::Impl::show_tooltip(const FoundTooltip& found) {
    tooltip = found.tooltip;
    tooltip_owner = found.owner;
    tooltip_owner_alive = found.owner->life();
    widgets->ClosePopupWidget();
    widgets->ShowPopupWidget(&tooltip->widget());
    place_tooltip(*found.owner);
}

// Centred across on the cursor and kept inside the window; above the control it explains, or
// below it where the window's top leaves no room, so it never hides what it is about. Only
// where neither fits does it stand over the cursor.
void ScreenSystem::Impl::place_tooltip(const Control& owner) {
    const Point cursor = input.cursor();
    const Point size = tooltip->size();
    const Point window = current_screen_size();
    int x = std::max(cursor.x - size.x / 2, 0);
    if (x + size.x > window.x) x = window.x - size.x;
    const int top = owner.absolute_position().y;
    const int bottom = top + owner.size().y;
    int y = std::max(cursor.y - size.y, 0);
    if (top - kTooltipGap - size.y >= 0) {
        y = top - kTooltipGap - size.y;
    } else if (bottom + kTooltipGap + size.y <= window.y) {
        y = bottom + kTooltipGap;
    }
    tooltip->set_position({x, y});
}

}  // namespace zelvo::plinth
