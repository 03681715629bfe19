/*
 * Heals without reviving; the answer is dropped because it cannot be true when `revive_dead` is
 * false.
 */
#include "game/board/animations/HealIllBuzzCompleteHandler.h"

#include "game/board/animations/HealCell.h"

namespace zelvo::kandrel {

void HealIllBuzzCompleteHandler::on_complete(BoardManager& board, const CellIndex& cell) {
    heal_cell(board, cell, false);
}

}  // namespace zelvo::kandrel
