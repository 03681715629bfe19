/*
 * Offers three buttons and turns the choice into one Result, which finish hands to the callback
 * after queueing the pop. Continue and return finish at once. A new game takes a detour:
 * on_new_game pushes a modal Yes/No box whose callback only sets new_game_confirmed_, and
 * on_activated finishes with kNewGame once that box has closed.
 */
#include "game/screens/NewOrContinueGameScreen.h"

#include "framework/plinth/ScreenControl.h"
#include "framework/plinth/ScreenSystem.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "framework/plinth/StaticText.h"
#include "framework/plinth/StringPushButton.h"
#include "game/app/App.h"
#include "game/app/GameLog.h"
#include "game/screens/DialogButton.h"
#include "game/screens/FaderPushScreenEffect.h"
#include "game/screens/MessageScreen.h"
#include "zelvo/log_write.h"

namespace zelvo::kandrel {

namespace {

constexpr const char* kNewOrContinueGameScreenPrefix = "root/new_or_continue_game";
constexpr float kNewOrContinueGameScreenFadeSeconds = 0.25f;
const Plinth::Color kTextColor(255, 255, 255);

}  // namespace

NewOrContinueGameScreen::NewOrContinueGameScreen(App& app, Callback callback)
    : BasicScreen(app.screen_system(), kNewOrContinueGameScreenPrefix),
      app_(app),
      callback_(std::move(callback)) {
    const std::string prefix = kNewOrContinueGameScreenPrefix;
    new_game_ = make_dialog_button(control(), prefix + "/new_game", "root/buttons/new_game",
                                   [this] { on_new_game(); });
    continue_game_ = make_dialog_button(control(), prefix + "/continue_game", "root/buttons/continue_game",
                                        [this] { on_continue_game(); });
    return_ =
        make_dialog_button(control(), prefix + "/return", "root/buttons/return", [this] { on_return(); });
    place_text();
    fader_ = std::make_unique<FaderPushScreenEffect>(this, app, kNewOrContinueGameScreenFadeSeconds);
}

NewOrContinueGameScreen::~NewOrContinueGameScreen() = default;

void NewOrContinueGameScreen::place_text() {
    text_ = std::make_unique<plinth::StaticText>(control(),
                                                 std::string(kNewOrContinueGameScreenPrefix) + "/text");
    text_->set_color(kTextColor);
    // Read before fit_to_text, which changes the width the centring below starts from.
    const plinth::Point old_position = text_->position();
    const int old_width = text_->size().x;
    text_->fit_to_text();
    // Fitted about its centre.
    text_->set_position({old_position.x + (old_width - text_->size().x) / 2, old_position.y});
}

void NewOrContinueGameScreen::on_new_game() {
    log_write_string(game_log(), "NewOrContinueGameScreen::on_new_game");
    plinth::Skin* s = plinth::skin();
    // Without a skin the box still opens, with an empty text.
    const std::string text =
        s ? s->text(std::string(kNewOrContinueGameScreenPrefix) + "/confirmation") : std::string();
    // Held in a member because the box must live on after this call, until on_activated releases
    // it.
    confirmation_ = std::make_unique<MessageScreen>(app_, MessageScreen::kYesNoButtons, text,
                                                    [this](MessageScreen::ButtonType answer) {
                                                        // Only the flag is set here, as the box is still
                                                        // open and queues its own pop after this callback. A
                                                        // No leaves the flag false, so the player is back at
                                                        // the three choices.
                                                        if (answer == MessageScreen::kYes)
                                                            new_game_confirmed_ = true;
                                                    });
    if (system()) system()->push_modal_screen(confirmation_.get());
}

void NewOrContinueGameScreen::on_continue_game() {
    log_write_string(game_log(), "NewOrContinueGameScreen::on_continue_game");
    finish(kContinue);
}

void NewOrContinueGameScreen::on_return() {
    log_write_string(game_log(), "NewOrContinueGameScreen::on_return");
    finish(kReturn);
}

// Escape counts as the return button, so the owner hears kReturn.
void NewOrContinueGameScreen::on_escape() { on_return(); }

void NewOrContinueGameScreen::finish(Result result) {
    if (system()) system()->pop_screen();
    if (callback_) callback_(result);
}

void NewOrContinueGameScreen::on_activated() {
    log_write_string(game_log(), "NewOrContinueGameScreen::on_activated");
    BasicScreen::on_activated();
    // The box has popped itself by now and can be deleted; on the first showing there is none and
    // this does nothing.
    confirmation_.reset();
    // The callback run by finish must not delete this screen, since the flag is written
    // afterwards. Clearing it keeps a later activation from reporting kNewGame again.
    if (new_game_confirmed_) finish(kNewGame);
    new_game_confirmed_ = false;
}

plinth::PushScreenEffect* NewOrContinueGameScreen::create_push_effect() { return fader_.get(); }

}  // namespace zelvo::kandrel
