#include "game/screens/MainMenuScreen.h"

#include "game/app/App.h"
#include "game/session/GameSession.h"

namespace zelvo::kandrel {

MainMenuScreen::MainMenuScreen(GameSession& session)
    : BasicScreen(session.app().screen_system(), "root/main_menu") {}

MainMenuScreen::~MainMenuScreen() = default;

}  // namespace zelvo::kandrel
