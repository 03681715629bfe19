#pragma once
#include <functional>

#include "framework/plinth/BasicScreen.h"
#include "framework/plinth/StaticText.h"
#include "framework/plinth/StringPushButton.h"
#include "game/screens/FaderPushScreenEffect.h"

namespace zelvo::kandrel {

class App;

// The main menu's exit question: quit the game, log off the current profile, or cancel.
// Quitting empties the screen stack, which ends the main loop; when the menu's leave action tells
// the player something first (a last save that failed), the stack empties once that is read.
class MenuExitScreen : public plinth::BasicScreen {
public:
    using LogOffAction = std::function<void()>;
    // True when it pushed a notice to be read before the game ends.
    using LeaveAction = std::function<bool()>;

    MenuExitScreen(App& app, LogOffAction on_log_off, LeaveAction on_leave);
    ~MenuExitScreen() override;

    void on_activated() override;
    void on_escape() override;
    plinth::PushScreenEffect* create_push_effect() override { return &fade_; }

private:
    void log_off();
    void leave();

    plinth::StringPushButton exit_;
    plinth::StringPushButton log_off_button_;
    plinth::StringPushButton cancel_;
    plinth::StaticText text_;
    LogOffAction log_off_;
    LeaveAction leave_;
    // A notice lies over the question: the game ends when it is read.
    bool leaving_ = false;
    FaderPushScreenEffect fade_;
};

}  // namespace zelvo::kandrel
