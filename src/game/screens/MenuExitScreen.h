#pragma once
#include <functional>

#include "framework/plinth/BasicScreen.h"
#include "framework/plinth/StaticText.h"
#include "framework/plinth/StringPushButton.h"
#include "game/screens/FaderPushScreenEffect.h"

namespace zelvo::kandrel {

class App;

// The main menu's exit question: quit the game, log off the current profile, or cancel.
// Quitting empties the screen stack, which ends the main loop.
class MenuExitScreen : public plinth::BasicScreen {
public:
    using LogOffAction = std::function<void()>;

    MenuExitScreen(App& app, LogOffAction action);
    ~MenuExitScreen() override;

    void on_escape() override;
    plinth::PushScreenEffect* create_push_effect() override { return &fade_; }

private:
    void log_off();

    plinth::StringPushButton exit_;
    plinth::StringPushButton log_off_button_;
    plinth::StringPushButton cancel_;
    plinth::StaticText text_;
    LogOffAction log_off_;
    FaderPushScreenEffect fade_;
};

}  // namespace zelvo::kandrel
