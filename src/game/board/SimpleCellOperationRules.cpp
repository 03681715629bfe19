/*
 * Decides from the state of cell views whether a flower may fall, arrive, rotate, chain or be
 * removed. All but may_arrive require an idle view with something in its cell, and all but
 * may_remove add conditions to that. The rules read the views and change nothing.
 */
#include "game/board/SimpleCellOperationRules.h"

#include "game/board/CellViews.h"

namespace zelvo::kandrel {

namespace {
// An idle view with a flower (or grass) in its cell.
bool idle_and_filled(const CellView& view) { return !view.is_busy() && view.cell().type() != cell_empty; }
}  // namespace

bool SimpleCellOperationRules::may_fall(const CellViews& views, const CellIndex& from,
                                        const CellIndex& to) const {
    const CellView& source = views.at(from);
    if (!idle_and_filled(source)) return false;
    if (source.cell().has_flag(cell_fairy_bound) || source.cell().has_flag(cell_ice)) return false;
    const CellView& target = views.at(to);
    // A target whose flower is leaving is accepted without the idle and empty test that other
    // targets must pass.
    return target.is_moving_out() || (!target.is_busy() && target.cell().type() == cell_empty);
}

// Stricter than the target test of may_fall: a cell whose flower is still moving out does not
// qualify.
bool SimpleCellOperationRules::may_arrive(const CellViews& views, const CellIndex& at) const {
    const CellView& view = views.at(at);
    return !view.is_busy() && view.cell().type() == cell_empty;
}

bool SimpleCellOperationRules::may_rotate(const CellViews& views, const CellIndex& at) const {
    const CellView& view = views.at(at);
    const int32_t overlay = view.cell().overlay();
    return idle_and_filled(view) && overlay != overlay_weed && overlay != overlay_ice;
}

bool SimpleCellOperationRules::may_chain(const CellViews& views, const CellIndex& at) const {
    const CellView& view = views.at(at);
    return idle_and_filled(view) && view.cell().state() != state_dead;
}

bool SimpleCellOperationRules::may_remove(const CellViews& views, const CellIndex& at) const {
    return idle_and_filled(views.at(at));
}

}  // namespace zelvo::kandrel
