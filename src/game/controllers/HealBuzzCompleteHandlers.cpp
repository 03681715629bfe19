#include "game/board/BoardManager.h"
#include "game/board/CellGrid.h"
#include "game/controllers/HealAllBuzzCompleteHandler.h"
#include "game/controllers/HealIllBuzzCompleteHandler.h"
#include "game/levels/Level.h"

namespace zelvo::kandrel {

namespace {

// Heals one cell; answers whether it was dead. An empty cell holds no flower to heal, whatever
// state its record still shows.
bool heal(BoardManager& board, const CellIndex& at, bool revive_dead) {
    CellView& view = board.views().at(at);
    Cell& cell = view.cell();
    if (cell.type() == cell_empty) return false;
    const int32_t state = cell.state();
    if (state == state_dead && !revive_dead) return false;
    cell.set_age(0);
    if (state == state_normal) return false;
    cell.set_state(state_normal);
    view.refresh_image();
    return state == state_dead;
}

}  // namespace

void HealIllBuzzCompleteHandler::on_complete(BoardManager& board, const CellIndex& cell) {
    heal(board, cell, false);
}

void HealAllBuzzCompleteHandler::on_complete(BoardManager& board, const CellIndex& cell) {
    if (heal(board, cell, true)) board.level().on_dead_healed();
}

}  // namespace zelvo::kandrel
