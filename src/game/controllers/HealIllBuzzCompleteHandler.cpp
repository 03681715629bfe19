/*
 * Passes the finished cell on to heal_cell with its last argument false, keeping no result.
 */
#include "game/controllers/HealIllBuzzCompleteHandler.h"

#include "game/controllers/HealCell.h"

namespace zelvo::kandrel {

void HealIllBuzzCompleteHandler::on_complete(BoardManager& board, const CellIndex& cell) {
    heal_cell(board, cell, false);
}

}  // namespace zelvo::kandrel
