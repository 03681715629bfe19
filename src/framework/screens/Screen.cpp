/*
 * Keeps a screen's state and its link to the system that runs it. The constructor registers the
 * screen and the destructor withdraws it; forget_system cuts the link when the system goes first.
 */
#include "framework/screens/Screen.h"

#include "framework/screens/ScreenSystem.h"

namespace zelvo::screens {

struct Screen::Impl {
    ScreenSystem* system = nullptr;
    bool active = false;
    bool modal = false;
};

Screen::Screen(ScreenSystem* system) : impl_(std::make_unique<Impl>()) {
    impl_->system = system;
    if (system) system->add_member(this);
}

Screen::~Screen() {
    if (impl_->system) impl_->system->forget_screen(this);
}

void Screen::mark_modal() { impl_->modal = true; }
void Screen::forget_system() { impl_->system = nullptr; }

ScreenSystem* Screen::system() const { return impl_->system; }
bool Screen::is_active() const { return impl_->active; }
bool Screen::is_modal() const { return impl_->modal; }

void Screen::set_active(bool active) {
    if (impl_->active == active) return;
    // The flag changes before the hook runs, so a hook that asks is_active sees the new state.
    impl_->active = active;
    if (active)
        on_activate();
    else
        on_deactivate();
}

}  // namespace zelvo::screens
