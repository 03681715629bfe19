#pragma once
#include <cstdint>

namespace zelvo::kandrel {

class BoardLevel;
class GameEvents;

// The game as the board's managers and combs reach it: the listeners of its board's moves, its
// purse and the level it runs.
class BoardGame {
public:
    virtual ~BoardGame() = default;

    virtual GameEvents& listeners() = 0;
    virtual void add_gold(int32_t gold) = 0;
    // None between levels.
    virtual BoardLevel* running_level() const = 0;
};

}  // namespace zelvo::kandrel
