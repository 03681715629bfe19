#pragma once
#include "game/screens/ResultScreen.h"

namespace zelvo::kandrel {

class LevelStat;

// The result of a completed level: points and turns always, the other counts when they are not
// zero, closed up without gaps.
class LevelStatScreen : public ResultScreen {
public:
    LevelStatScreen(App& app, const LevelStat& stat);
};

}  // namespace zelvo::kandrel
