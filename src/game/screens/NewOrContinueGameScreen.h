#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "framework/plinth/BasicScreen.h"
#include "game/session/SessionScreens.h"

namespace zelvo::plinth {
class StaticText;
class StringPushButton;
}  // namespace zelvo::plinth

namespace zelvo::kandrel {

class App;
class FaderPushScreenEffect;
class MessageScreen;

// The question asked when a game is played that has a saved game: start anew (after a Yes/No
// confirmation, since the saved game is then lost), continue it, or go back. The screen pops
// itself and reports the choice; its owner deletes it.
class NewOrContinueGameScreen : public plinth::BasicScreen {
public:
    enum Result : int32_t {
        kNewGame = SessionScreens::kNewGame,
        kContinue = SessionScreens::kContinue,
        kReturn = SessionScreens::kReturn
    };
    using Callback = std::function<void(Result)>;

    NewOrContinueGameScreen(App& app, Callback callback);
    ~NewOrContinueGameScreen() override;

    // Runs again when the confirmation has closed.
    void on_activated() override;
    void on_escape() override;
    plinth::PushScreenEffect* create_push_effect() override;

private:
    void on_new_game();
    void on_continue_game();
    void on_return();
    // The pop is queued before the owner hears the result.
    void finish(Result result);
    void place_text();

    App& app_;
    Callback callback_;
    std::unique_ptr<plinth::StringPushButton> new_game_;
    std::unique_ptr<plinth::StringPushButton> continue_game_;
    std::unique_ptr<plinth::StringPushButton> return_;
    std::unique_ptr<plinth::StaticText> text_;
    std::unique_ptr<FaderPushScreenEffect> fader_;
    std::unique_ptr<MessageScreen> confirmation_;
    bool new_game_confirmed_ = false;
};

}  // namespace zelvo::kandrel
