/*
 * Gives the derived animations their cell views by index and invalidates the board control if
 * there is one.
 */
#include "game/board/animations/BoardController.h"

#include "framework/plinth/Control.h"
#include "game/board/CellViews.h"

namespace zelvo::kandrel {

CellView& BoardController::view(const CellIndex& cell) const { return views_.at(cell); }

void BoardController::redraw() const {
    if (control_) control_->invalidate();
}

}  // namespace zelvo::kandrel
