#pragma once
#include <memory>

#include "framework/plinth/BasicScreen.h"
#include "framework/plinth/Control.h"
#include "framework/plinth/TextSpot.h"

namespace zelvo::plinth {
class ScreenSystem;
}

namespace zelvo::kandrel {

// The overlay of a paused level: one centred text until the player presses Space.
class PauseScreen : public plinth::BasicScreen {
public:
    // Takes every key press so that no key reaches the game below; Space pops the screen.
    class InputHandler : public plinth::Control {
    public:
        static constexpr int kSpaceKey = 32;

        InputHandler(plinth::Control& parent, plinth::ScreenSystem* screens);
        plinth::EventResult accepts(plinth::events::Event& event) override;
        plinth::EventResult handle(plinth::events::Event& event) override;

    private:
        plinth::ScreenSystem* screens_;
    };

    explicit PauseScreen(plinth::ScreenSystem* screens);
    ~PauseScreen() override;

    void draw(Plinth::Graphics& g) override;
    const plinth::TextSpot& text() const { return text_; }

private:
    std::shared_ptr<InputHandler> input_;
    plinth::TextSpot text_;
};

}  // namespace zelvo::kandrel
