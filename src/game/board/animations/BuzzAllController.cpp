/*
 * Shakes the board's flagged cells in a wave that runs down the rows and calls the handler as each
 * cell comes to rest. The constructor holds the views and records one shake per cell; update
 * counts down the delays, steps the shakes and finishes once the list is empty.
 */
#include "game/board/animations/BuzzAllController.h"

#include "framework/plinth/Control.h"
#include "game/board/BoardManager.h"
#include "game/board/CellGrid.h"
#include "game/board/animations/BuzzCompleteHandler.h"

namespace zelvo::kandrel {

namespace {
constexpr float kDirection = 30.0f;
constexpr float kAmplitude = 0.1f;
constexpr float kSpeed = 15.0f;
constexpr float kSpeedStep = 3.0f;
constexpr float kAmplitudeStep = 0.05f;
// Each row starts this much later than the one above.
constexpr float kRowDelay = 0.05f;
}  // namespace

BuzzAllController::BuzzAllController(BoardManager& board, std::shared_ptr<BuzzCompleteHandler> handler)
    : board_(board), handler_(std::move(handler)) {
    const CellGrid& grid = board.cells();
    for (int32_t r = 0; r < grid.height(); ++r) {
        for (int32_t c = 0; c < grid.width(); ++c) {
            CellView& view = board.views().at(c, r);
            // Cells without flags take no part, so the handler is not called for them.
            if (view.cell().flags() == 0) continue;
            // Held from construction on, so lower rows are already held while they wait for their
            // delay; row 4 waits 0.2 seconds.
            view.hold();
            const Shake shake{&view,          {view.x(), view.y()},
                              kDirection,     kDirection,
                              kAmplitude,     0.0f,
                              kSpeed,         kSpeedStep,
                              kAmplitudeStep, kRowDelay * static_cast<float>(r)};
            entries_.push_back({shake, {c, r}});
        }
    }
}

void BuzzAllController::update(float dt) {
    // Asked before the walk, while the list still has its last entries, so the update that puts
    // the last view back is drawn too.
    if (!entries_.empty() && board_.control()) board_.control()->invalidate();
    for (auto it = entries_.begin(); it != entries_.end();) {
        Shake& shake = it->shake;
        if (shake.delay > 0) {
            shake.delay -= dt;
            ++it;
            continue;
        }
        if (shake.step(dt)) {
            ++it;
            continue;
        }
        shake.view->release();
        shake.reset_view();
        // Copied because the erase destroys the entry. The handler runs last, with the view
        // released and reset and the entry gone.
        const CellIndex cell = it->cell;
        it = entries_.erase(it);
        if (handler_) handler_->on_complete(board_, cell);
    }
    // A board with no flagged cells finishes here on its first update.
    if (entries_.empty()) finish();
}

}  // namespace zelvo::kandrel
