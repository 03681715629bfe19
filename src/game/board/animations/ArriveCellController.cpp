/*
 * Grows a cell's view from scale 0 by 5 per second until it reaches 1.2, which takes about a
 * quarter of a second, then reports the cell and finishes.
 */
#include "game/board/animations/ArriveCellController.h"

#include "game/board/CellView.h"

namespace zelvo::kandrel {

namespace {
constexpr float kOvershoot = 1.2f;
constexpr float kGrowthPerSecond = 5.0f;
}  // namespace

ArriveCellController::ArriveCellController(CellViews& views, const CellIndex& cell,
                                           zelvo::plinth::Control* control, Completion completion)
    : BoardController(views, control), cell_(cell), completion_(std::move(completion)) {
    view(cell_).set_scale(0);
}

void ArriveCellController::update(float dt) {
    CellView& v = view(cell_);
    // Tested before growing, so the completion runs one update after the limit is reached and the
    // largest size can still be drawn.
    if (v.scale() >= kOvershoot) {
        if (completion_) completion_(cell_);
        finish();
    } else {
        v.set_scale(v.scale() + dt * kGrowthPerSecond);
    }
    redraw();
}

}  // namespace zelvo::kandrel
