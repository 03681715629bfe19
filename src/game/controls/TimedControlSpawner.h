#pragma once
#include <functional>
#include <memory>

namespace zelvo::plinth {
class App;
class Control;
}  // namespace zelvo::plinth

namespace zelvo::kandrel {

// Shows a control on top of everything once its owner has stepped it for a delay: the hint
// balloons of the map and of the location dialogue. One spawn per delay; only a reset or a
// change of the enabled flag starts the count again.
class TimedControlSpawner {
public:
    using Factory = std::function<std::shared_ptr<plinth::Control>()>;

    // Given `over`, the control shows over that control's layer and counts as shown for it.
    TimedControlSpawner(plinth::App& app, float delay, Factory factory,
                        const plinth::Control* over = nullptr);
    TimedControlSpawner(const TimedControlSpawner&) = delete;
    TimedControlSpawner& operator=(const TimedControlSpawner&) = delete;
    ~TimedControlSpawner();

    void update(float dt);
    // Takes the shown control away and counts the delay from the start.
    void reset();
    void set_enabled(bool enabled);
    // Counts from the next reset; a factory may change the wait for the spawns after its own.
    void set_delay(float delay) { delay_ = delay; }
    bool enabled() const { return enabled_; }
    const std::shared_ptr<plinth::Control>& control() const { return control_; }

private:
    void spawn();
    void remove_control();

    plinth::App& app_;
    bool enabled_ = true;
    float delay_;
    float timer_ = 0;
    std::shared_ptr<plinth::Control> control_;
    Factory factory_;
    const plinth::Control* over_;
};

}  // namespace zelvo::kandrel
