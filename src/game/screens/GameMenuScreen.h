#pragma once
#include <memory>

#include "framework/plinth/BasicScreen.h"
#include "framework/plinth/StringPushButton.h"
#include "game/screens/FaderPushScreenEffect.h"

namespace zelvo::kandrel {

class GameSession;
class OptionsScreen;

// The small menu over a game: leave it, open the options, or go back. It only records the wish
// to leave; the screen below reads it once the menu has closed.
class GameMenuScreen : public plinth::BasicScreen {
public:
    explicit GameMenuScreen(GameSession& session);
    ~GameMenuScreen() override;

    void on_activated() override;
    void on_escape() override;
    plinth::PushScreenEffect* create_push_effect() override { return &fade_; }

    bool exit_requested() const { return exit_requested_; }

private:
    void open_options();

    GameSession& session_;
    plinth::StringPushButton exit_button_;
    plinth::StringPushButton options_button_;
    plinth::StringPushButton return_button_;
    FaderPushScreenEffect fade_;
    bool exit_requested_ = false;
    std::unique_ptr<OptionsScreen> options_screen_;
};

}  // namespace zelvo::kandrel
