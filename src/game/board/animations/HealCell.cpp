#include "game/board/animations/HealCell.h"

#include "game/board/BoardManager.h"

namespace zelvo::kandrel {

// The old state is read before it is overwritten, as the answer depends on it. A dead flower that
// may not be revived returns before its age is touched, while a healthy one only has its age
// reset.
bool heal_cell(BoardManager& board, const CellIndex& at, bool revive_dead) {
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

}  // namespace zelvo::kandrel
