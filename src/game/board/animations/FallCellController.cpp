/*
 * Slides one cell's view in a straight line to another cell's position at constant speed, then
 * reports both cells and finishes. Only the source view is moved; settling the cells' contents is
 * left to the completion.
 */
#include "game/board/animations/FallCellController.h"

#include <algorithm>

#include "game/board/CellView.h"

namespace zelvo::kandrel {

namespace {
constexpr float kProgressPerSecond = 4.0f;
}

FallCellController::FallCellController(CellViews& views, const CellIndex& from, const CellIndex& to,
                                       zelvo::plinth::Control* control, Completion completion)
    : BoardController(views, control), from_(from), to_(to), completion_(std::move(completion)) {
    // Read once at the start, because the source view's own position changes with each update.
    const CellView& source = view(from_);
    const CellView& target = view(to_);
    start_x_ = source.fx();
    start_y_ = source.fy();
    target_x_ = target.fx();
    target_y_ = target.fy();
}

void FallCellController::update(float dt) {
    // Capped so that a long step cannot overshoot: steps of 0.1 seconds give 0.4, 0.8 and then
    // 1.0, not 1.2.
    progress_ = std::min(1.0f, progress_ + dt * kProgressPerSecond);
    view(from_).set_float_position(start_x_ + (target_x_ - start_x_) * progress_,
                                   start_y_ + (target_y_ - start_y_) * progress_);
    redraw();
    if (progress_ >= 1.0f) {
        if (completion_) completion_(from_, to_);
        finish();
    }
}

}  // namespace zelvo::kandrel
