/*
 * Ends a cell's removal by fading, waiting or at once, then hands the cell to the completion and
 * finishes. All the work happens in update, so even `at_once` completes on the first update and
 * not in the constructor.
 */
#include "game/board/animations/RemoveCellController.h"

#include "game/board/CellView.h"
#include "zelvo/failure.h"

namespace zelvo::kandrel {

namespace {
constexpr float kFadePerSecond = 2.5f;
constexpr float kHoldPerSecond = 5.0f;
}  // namespace

RemoveCellController::RemoveCellController(CellViews& views, const CellIndex& cell, int kind,
                                           zelvo::plinth::Control* control, Completion completion)
    : BoardController(views, control), cell_(cell), kind_(kind), completion_(std::move(completion)) {}

// The completion runs before finish, so the controller is not yet finished while the callback
// works.
void RemoveCellController::complete() {
    if (completion_) completion_(cell_);
    finish();
}

void RemoveCellController::update(float dt) {
    redraw();
    switch (kind_) {
        case fade: {
            CellView& v = view(cell_);
            // From an alpha of 1 the fade takes 1 / 2.5 = 0.4 seconds.
            v.set_alpha(v.alpha() - dt * kFadePerSecond);
            if (v.alpha() == 0) complete();
            break;
        }
        case hold:
            // `value_` counts down from 1, so the hold lasts 1 / 5 = 0.2 seconds; the view is not
            // touched.
            value_ -= dt * kHoldPerSecond;
            if (value_ <= 0) complete();
            break;
        case at_once: complete(); break;
        default: zelvo::throw_exception("Unknown remove type");
    }
}

}  // namespace zelvo::kandrel
