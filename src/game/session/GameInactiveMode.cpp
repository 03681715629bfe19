/*
 * Shows a level's screen as a modal one and later runs the level's closing callback; either part
 * may be absent, and its step then does nothing.
 */
#include "game/session/GameInactiveMode.h"

#include "framework/plinth/BasicScreen.h"
#include "framework/screens/ScreenSystem.h"

namespace zelvo::kandrel {

GameInactiveMode::GameInactiveMode(std::shared_ptr<zelvo::plinth::BasicScreen> screen,
                                   std::function<void()> on_close)
    : screen_(std::move(screen)), on_close_(std::move(on_close)) {}

void GameInactiveMode::show(zelvo::screens::ScreenSystem& screens) {
    if (screen_) screens.push_modal_screen(screen_.get());
}

void GameInactiveMode::close() {
    if (on_close_) on_close_();
}

}  // namespace zelvo::kandrel
