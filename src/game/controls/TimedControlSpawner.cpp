/*
 * Counts time up to a delay, then makes a control with the factory and shows it as an overlay. The
 * timer stays at or past the delay after a spawn, so nothing more appears until a reset.
 */
#include "game/controls/TimedControlSpawner.h"

#include "framework/plinth/App.h"
#include "framework/plinth/Control.h"
#include "framework/plinth/ScreenSystem.h"

namespace zelvo::kandrel {

TimedControlSpawner::TimedControlSpawner(plinth::App& app, float delay, Factory factory,
                                         const plinth::Control* over)
    : app_(app), delay_(delay), factory_(std::move(factory)), over_(over) {}

TimedControlSpawner::~TimedControlSpawner() {
    timer_ = 0;
    remove_control();
    factory_ = nullptr;
}

void TimedControlSpawner::update(float dt) {
    if (!enabled_ || control_ || timer_ >= delay_) return;
    timer_ += dt;
    if (timer_ >= delay_) spawn();
}

void TimedControlSpawner::reset() {
    timer_ = 0;
    remove_control();
}

// Resets even when the flag does not change, so calling it again restarts the wait.
void TimedControlSpawner::set_enabled(bool enabled) {
    reset();
    enabled_ = enabled;
}

void TimedControlSpawner::spawn() {
    remove_control();
    // An empty factory throws std::bad_function_call: a spawner always comes with one.
    control_ = factory_();
    if (control_) app_.screen_system()->show_overlay(*control_, over_);
}

void TimedControlSpawner::remove_control() {
    if (!control_) return;
    // Hidden while the pointer still holds it, then released.
    app_.screen_system()->hide_overlay(*control_);
    control_.reset();
}

}  // namespace zelvo::kandrel
