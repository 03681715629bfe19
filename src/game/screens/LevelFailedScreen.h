#pragma once
#include "game/screens/ResultScreen.h"

namespace zelvo::kandrel {

class LevelStat;

// The result of a failed level with lives left: the lives first, then the level's counts.
class LevelFailedScreen : public ResultScreen {
public:
    LevelFailedScreen(App& app, const LevelStat& stat, int lives_left);
};

}  // namespace zelvo::kandrel
