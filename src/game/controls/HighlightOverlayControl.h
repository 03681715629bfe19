#pragma once
#include <memory>
#include <string>
#include <vector>

#include "framework/plinth/Control.h"

namespace zelvo::plinth {
class AnimationSpot;
}  // namespace zelvo::plinth

namespace zelvo::kandrel {

class PlayedLevel;

// Makes the cells that still carry an overlay blink, every period seconds, until a press on the
// board restarts the wait. Lies over the board; the press goes on to the board.
class HighlightOverlayControl : public zelvo::plinth::Control {
public:
    ~HighlightOverlayControl() override;

    // Blinks every `period` seconds, the first time after one period.
    void start(float period);
    bool running() const { return running_; }
    float period() const { return period_; }
    float countdown() const { return countdown_; }
    int animation_count() const { return static_cast<int>(animations_.size()); }
    void update(float dt);

    zelvo::plinth::EventResult accepts(zelvo::plinth::events::Event& event) override;
    zelvo::plinth::EventResult handle(zelvo::plinth::events::Event& event) override;
    void draw(Plinth::Graphics& g) override;

protected:
    // `animation_prefix` + 0 .. 3 are the skin's blink animations; `redraw_on_press` clears the
    // blinks from the screen at the press instead of at the next drawing.
    HighlightOverlayControl(zelvo::plinth::Control& root, PlayedLevel& level, int overlay,
                            std::string animation_prefix, bool redraw_on_press);

private:
    void spawn();

    PlayedLevel* level_;
    int overlay_;
    std::string animation_prefix_;
    bool redraw_on_press_;
    bool running_ = false;
    float period_ = 1.0f;
    float countdown_ = 0;
    std::vector<std::shared_ptr<zelvo::plinth::AnimationSpot>> animations_;
};

}  // namespace zelvo::kandrel
