/*
 * Shows one text from the skin and waits for the space bar. An invisible child control receives
 * the key presses and pops the screen itself, so the screen class only lays out and draws the
 * text. The layout happens once, in the constructor.
 */
#include "game/screens/PauseScreen.h"

#include "framework/plinth/KeyboardEvents.h"
#include "framework/plinth/ScreenControl.h"
#include "framework/plinth/ScreenSystem.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "game/app/GameLog.h"
#include "zelvo/log_write.h"

namespace zelvo::kandrel {

namespace {
const std::string kPauseScreenPrefix = "root/pause_screen";
}

PauseScreen::InputHandler::InputHandler(plinth::Control& parent, plinth::ScreenSystem* screens)
    : plinth::Control(parent, std::string()), screens_(screens) {}

// Goes by the event's type alone, so a press of any key is accepted; telling Space from the rest
// is left to handle().
plinth::EventResult PauseScreen::InputHandler::accepts(plinth::events::Event& event) {
    return dynamic_cast<plinth::KeyPressEvent*>(&event) != nullptr;
}

plinth::EventResult PauseScreen::InputHandler::handle(plinth::events::Event& event) {
    auto* key = dynamic_cast<plinth::KeyPressEvent*>(&event);
    // The cast is tested first because the key check needs its result. An event that already has a
    // handler is left alone, so a Space used elsewhere does not pop the screen as well.
    if (!key || key->key() != kSpaceKey || event.handler()) return false;
    screens_->pop_screen();
    return true;
}

PauseScreen::PauseScreen(plinth::ScreenSystem* screens)
    : plinth::BasicScreen(screens, kPauseScreenPrefix),
      input_(std::make_shared<InputHandler>(control(), screens)) {
    plinth::Skin& skin = *plinth::skin();
    const std::string text = kPauseScreenPrefix + "/text";
    const plinth::Point size = skin.dimensions(text);
    text_.set_position(skin.position(text));
    text_.set_size(size.x, size.y);
    text_.set_font(skin.font(kPauseScreenPrefix + "/font"));
    text_.set_color(skin.color(text));
    text_.set_text(skin.text(kPauseScreenPrefix + "/@text"));
    text_.fit_to_text();
    // The skin gives the text's centre.
    const plinth::Point at = text_.position();
    // The width must be the one left by fit_to_text(), so this comes after it: a centre of 400 and
    // a width of 120 give a left edge of 340.
    text_.set_position({at.x - text_.size().x / 2, at.y});
    log_write(game_log(), "PauseScreen Constructed");
}

PauseScreen::~PauseScreen() = default;

void PauseScreen::draw(Plinth::Graphics& g) { text_.draw(&g); }

}  // namespace zelvo::kandrel
