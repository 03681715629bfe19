#pragma once
#include "game/screens/ResultScreen.h"

namespace zelvo::kandrel {

// The game's totals after the last life is lost.
class GameOverScreen : public ResultScreen {
public:
    GameOverScreen(App& app, const GameStat& stat);
};

}  // namespace zelvo::kandrel
