/*
 * Moves the views of a list of cells round in a ring, all at once. The constructor records every
 * start and offset before anything moves; update advances the segments, drops the arrived ones and
 * completes when none is left. The segments point at the views, which must stay in place until
 * then.
 */
#include "game/board/animations/SwapCellController.h"

#include <algorithm>

#include "game/board/CellView.h"

namespace zelvo::kandrel {

namespace {
constexpr float kSwapCellControllerProgressPerSecond = 7.0f;
}

SwapCellController::SwapCellController(CellViews& views, const CellList& cells,
                                       zelvo::plinth::Control* control, Completion completion)
    : BoardController(views, control), cells_(cells), completion_(std::move(completion)) {
    for (size_t i = 0; i < cells_.size(); ++i) {
        CellView& from = view(cells_[i]);
        // The remainder closes the ring: with three cells, index 2 goes to (2 + 1) % 3 = 0.
        const CellView& to = view(cells_[(i + 1) % cells_.size()]);
        segments_.push_back({&from, from.fx(), from.fy(), to.fx() - from.fx(), to.fy() - from.fy(), 0.0f});
    }
}

void SwapCellController::update(float dt) {
    // A segment that arrived in the last update goes now, so the completion comes one update
    // after the last arrival.
    std::erase_if(segments_, [](const Segment& s) { return s.progress == 1.0f; });
    for (Segment& s : segments_) {
        s.progress = std::min(1.0f, s.progress + dt * kSwapCellControllerProgressPerSecond);
        s.view->set_float_position(s.start_x + s.offset_x * s.progress, s.start_y + s.offset_y * s.progress);
    }
    redraw();
    // An empty cell list has no segments, so it completes on the first update.
    if (segments_.empty()) {
        if (completion_) completion_(cells_);
        finish();
    }
}

}  // namespace zelvo::kandrel
