#pragma once
#include "framework/plinth/BasicScreen.h"

namespace zelvo::kandrel {

class GameSession;

// The hub of the game, at the bottom of the screen stack between games.
class MainMenuScreen : public plinth::BasicScreen {
public:
    explicit MainMenuScreen(GameSession& session);
    ~MainMenuScreen() override;
};

}  // namespace zelvo::kandrel
