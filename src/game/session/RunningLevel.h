#pragma once

namespace zelvo::kandrel {

class LevelStat;
struct CellIndex;

// What the game and its statistics ask of the level in play; the level kinds themselves are
// built above the session.
class RunningLevel {
public:
    virtual ~RunningLevel() = default;

    // Fills a new level's board.
    virtual void init_board() = 0;
    // One game step.
    virtual void update(float dt) = 0;
    virtual LevelStat& stat() = 0;
    // Whether a chained flower on this cell scores a flat single point.
    virtual bool scores_single_point(const CellIndex& cell) = 0;
};

}  // namespace zelvo::kandrel
