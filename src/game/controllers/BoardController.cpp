/*
 * Looks up a cell's view for board controllers; redraw has an empty body here.
 */
#include "game/controllers/BoardController.h"

#include "game/board/CellViews.h"

namespace zelvo::kandrel {

CellView& BoardController::view(const CellIndex& cell) const { return views_.at(cell); }

void BoardController::redraw() const {}

}  // namespace zelvo::kandrel
