/*
 * Runs the menu that lies over a running game. Leaving and returning both just pop the menu, and
 * the exit flag tells them apart for the game screen below. The options open as a further modal
 * screen, and when the menu becomes active again after them it closes itself too.
 */
#include "game/screens/GameMenuScreen.h"

#include "framework/plinth/ScreenControl.h"
#include "framework/plinth/ScreenSystem.h"
#include "game/app/App.h"
#include "game/app/GameLog.h"
#include "game/screens/OptionsScreen.h"
#include "game/screens/ScreenPlacement.h"
#include "game/session/GameSession.h"
#include "zelvo/log_write.h"

namespace zelvo::kandrel {

namespace {

const std::string kPrefix = "root/game_menu";
const char* const kStyle = "root/button/normal";
constexpr float kFadeSeconds = 0.25f;

}  // namespace

GameMenuScreen::GameMenuScreen(GameSession& session)
    : plinth::BasicScreen(session.app().screen_system(), kPrefix),
      session_(session),
      exit_button_(control(), kPrefix + "/exit_game", kStyle, "root/buttons/exit_game"),
      options_button_(control(), kPrefix + "/options", kStyle, "root/buttons/options_but"),
      return_button_(control(), kPrefix + "/cancel", kStyle, "root/buttons/return"),
      fade_(this, session.app(), kFadeSeconds) {
    exit_button_.set_on_click([this] {
        // Set before the pop, because the game screen reads the flag when it becomes active again.
        exit_requested_ = true;
        framework_system()->pop_screen();
    });
    options_button_.set_on_click([this] { open_options(); });
    return_button_.set_on_click([this] { framework_system()->pop_screen(); });
    for (plinth::Control* button : {&exit_button_, &options_button_, &return_button_})
        centre_on_skin_x(*button);
}

GameMenuScreen::~GameMenuScreen() = default;

void GameMenuScreen::open_options() {
    // The menu owns the options screen while it is on the stack, and the pointer also tells
    // on_activated() that the options were opened.
    options_screen_ = std::make_unique<OptionsScreen>(session_);
    framework_system()->push_modal_screen(options_screen_.get());
}

void GameMenuScreen::on_activated() {
    log_write(game_log(), "GameMenuScreen::on_activated");
    plinth::BasicScreen::on_activated();
    // Closing the options goes straight back to the screen under the menu.
    if (options_screen_) {
        // On the menu's first activation the pointer is null, so the menu stays open; it is set
        // only after open_options().
        options_screen_.reset();
        framework_system()->pop_screen();
    }
}

void GameMenuScreen::on_escape() { framework_system()->pop_screen(); }

}  // namespace zelvo::kandrel
