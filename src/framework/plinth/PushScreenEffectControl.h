#pragma once
#include "framework/plinth/Control.h"

namespace zelvo::plinth {

class PushScreenEffect;

// The full-screen control that draws a running push effect and takes every event meanwhile.
class PushScreenEffectControl : public Control {
public:
    EventResult accepts(events::Event&) override { return true; }
    EventResult handle(events::Event&) override { return true; }
    void draw(Plinth::Graphics& g) override;

    void set_effect(PushScreenEffect* effect) {
        effect_ = effect;
        drawn_ = false;
    }
    // Whether a frame was drawn since the flag was last cleared.
    bool drawn() const { return drawn_; }
    void clear_drawn() { drawn_ = false; }

private:
    PushScreenEffect* effect_ = nullptr;
    bool drawn_ = false;
};

}  // namespace zelvo::plinth
