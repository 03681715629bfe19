#pragma once
#include <functional>
#include <list>
#include <memory>

#include "framework/plinth/BasicScreen.h"
#include "framework/plinth/Control.h"

namespace zelvo::plinth {

class LogoFaderObject;

// Logos on black, each fading in, holding and fading out; a click or a key skips them all. The
// timing advances a frame step per drawn frame, so a slow display stretches the sequence. The
// on-finished callback runs once, from the game step.
class LogoFaderScreen : public BasicScreen {
public:
    enum State { kIdle = 0, kFadingIn = 1, kHolding = 2, kFadingOut = 3 };

    explicit LogoFaderScreen(ScreenSystem* system);
    ~LogoFaderScreen() override;

    void add_logo(std::shared_ptr<LogoFaderObject> logo);
    void set_frame_time(float seconds) { frame_step_ = seconds; }
    void set_on_finished(std::function<void()> callback) { on_finished_ = std::move(callback); }

    void on_calculate() override;
    void draw(Plinth::Graphics& g) override;

    int state() const { return state_; }
    float timer() const { return timer_; }
    size_t logos_left() const { return logos_.size(); }
    // Empties the sequence; the step then ends it.
    void skip();

private:
    void advance();

    std::list<std::shared_ptr<LogoFaderObject>> logos_;
    std::unique_ptr<Plinth::MemoryImage> background_;
    float hold_time_ = 2.0f;
    float fade_time_ = 2.0f;
    float timer_ = 0;
    bool drawn_ = true;
    int state_ = kIdle;
    float frame_step_ = 0.032f;
    bool finished_reported_ = false;
    std::function<void()> on_finished_;
    std::unique_ptr<Control> cancel_;
};

}  // namespace zelvo::plinth
