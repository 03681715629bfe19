/*
 * Wires the exit question's three buttons to callbacks given by the owner. Cancel and escape just
 * queue a pop, log off queues the pop and then runs log_off_, and exit calls leave_ and acts on
 * what it returns. That result is kept in leaving_, which on_activated reads to tell the return
 * from a notice from the first showing.
 */
#include "game/screens/MenuExitScreen.h"

#include "framework/plinth/ScreenControl.h"
#include "framework/plinth/ScreenSystem.h"
#include "game/app/App.h"
#include "game/app/GameLog.h"
#include "game/screens/ScreenPlacement.h"
#include "zelvo/log_write.h"

namespace zelvo::kandrel {

namespace {

const std::string kMenuExitScreenPrefix = "root/menu_exit";
const char* const kMenuExitScreenStyle = "root/button/normal";
constexpr float kMenuExitScreenFadeSeconds = 0.25f;

}  // namespace

MenuExitScreen::MenuExitScreen(App& app, LogOffAction on_log_off, LeaveAction on_leave)
    : plinth::BasicScreen(app.screen_system(), kMenuExitScreenPrefix),
      exit_(control(), kMenuExitScreenPrefix + "/exit", kMenuExitScreenStyle, "root/buttons/exit_menu"),
      log_off_button_(control(), kMenuExitScreenPrefix + "/logoff", kMenuExitScreenStyle,
                      "root/buttons/logoff"),
      cancel_(control(), kMenuExitScreenPrefix + "/cancel", kMenuExitScreenStyle, "root/buttons/cancel"),
      text_(control(), kMenuExitScreenPrefix + "/text"),
      log_off_(std::move(on_log_off)),
      leave_(std::move(on_leave)),
      fade_(this, app, kMenuExitScreenFadeSeconds) {
    exit_.set_on_click([this] { leave(); });
    log_off_button_.set_on_click([this] { log_off(); });
    cancel_.set_on_click([this] { framework_system()->pop_screen(); });
    for (plinth::Control* button : {&exit_, &log_off_button_, &cancel_}) centre_on_skin_x(*button);
    text_.set_color(Plinth::Color(255, 255, 255));
    // Place and width are taken before fit_to_text changes the size, so the text keeps its centre:
    // 300 wide at x 100 and fitted to 200, it moves to x 150.
    const plinth::Point old_at = text_.position();
    const int old_width = text_.size().x;
    text_.fit_to_text();
    text_.set_position({old_at.x + (old_width - text_.size().x) / 2, old_at.y});
    log_write(game_log(), "MenuExitScreen Constructed");
}

MenuExitScreen::~MenuExitScreen() = default;

// The pop is queued first, so the action may push a screen that then lies above the menu.
void MenuExitScreen::log_off() {
    framework_system()->pop_screen();
    // An empty action is allowed; log off then only closes the question.
    if (log_off_) log_off_();
}

void MenuExitScreen::leave() {
    // An empty leave_ counts as false, so the stack is cleared at once.
    leaving_ = leave_ && leave_();
    if (!leaving_) framework_system()->clear_screens();
}

void MenuExitScreen::on_activated() {
    plinth::BasicScreen::on_activated();
    // On the first showing leaving_ is still false and the stack stays.
    if (leaving_) framework_system()->clear_screens();
}

void MenuExitScreen::on_escape() { framework_system()->pop_screen(); }

}  // namespace zelvo::kandrel
