#pragma once
#include <cstdint>

#include "game/board/CellIndex.h"

namespace zelvo::kandrel {

class BoardManager;
class CellGenerator;
class CellGrid;
class CellOperationRules;
class CellSkin;
class CombsManager;
class ControllerList;
class GameEvents;

// The level as its board sees it: what the board plays with, where its animations run, whom it
// tells of moves and what it counts into the level's statistics.
class BoardLevel {
public:
    virtual ~BoardLevel() = default;

    virtual CellGrid& cells() = 0;
    virtual const CellSkin& skin() = 0;
    virtual const CellOperationRules& rules() = 0;
    virtual CellGenerator& generator() = 0;
    virtual ControllerList& controllers() = 0;
    virtual CombsManager& combs_manager() const = 0;
    // The game's board-event listeners.
    virtual GameEvents& listeners() = 0;
    // True turns every removal into one that holds the flower a moment without fading it.
    virtual bool removal_kind_override(BoardManager& board, const CellIndex& cell) = 0;
    // Whether a flower may arrive in place of a removed one; false outside the board.
    virtual bool arrival_allowed(const CellIndex& cell) const = 0;
    // A heal bonus revived a dead flower.
    virtual void on_dead_healed() = 0;

    virtual void count_turn() = 0;
    virtual void count_comb() = 0;
    // Only a longer cascade than the longest so far counts.
    virtual void count_cascade(int32_t chains) = 0;
    virtual void count_butterfly() = 0;
};

}  // namespace zelvo::kandrel
