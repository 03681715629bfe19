#include "game/board/CutBonus.h"

#include "game/board/BoardManager.h"
#include "game/board/animations/RemoveCellController.h"

namespace zelvo::kandrel {

namespace {
zelvo::Factory<CutBonus, 3> cut_bonus_factory;
}

// The flowers fade out as in a chain, and the board refills.
void CutBonus::apply(BoardManager& board, const CellList& cells) {
    for (const CellIndex& cell : cells) board.remove(cell, RemoveCellController::fade);
}

}  // namespace zelvo::kandrel
