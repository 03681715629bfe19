/*
 * Heals the cell with dead flowers included, and tells the level only when heal_cell reports a
 * revival, so ill or healthy flowers do not touch its count.
 */
#include "game/board/animations/HealAllBuzzCompleteHandler.h"

#include "game/board/BoardLevel.h"
#include "game/board/BoardManager.h"
#include "game/board/animations/HealCell.h"

namespace zelvo::kandrel {

void HealAllBuzzCompleteHandler::on_complete(BoardManager& board, const CellIndex& cell) {
    if (heal_cell(board, cell, true)) board.level().on_dead_healed();
}

}  // namespace zelvo::kandrel
