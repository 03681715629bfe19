/*
 * Keeps one running shake per cell view, aimed from the view's position towards a given point.
 * shake starts or restarts one, and update steps them and drops those that have ended or whose
 * view has become busy. It does not finish when the map runs empty, so later calls to shake can
 * use the same controller.
 */
#include "game/board/animations/BuzzToSelController.h"

#include "framework/plinth/Control.h"
#include "game/board/BoardManager.h"
#include "game/board/CellView.h"

namespace zelvo::kandrel {

namespace {
constexpr float kBuzzToSelControllerAmplitude = 0.01f;
constexpr float kBuzzToSelControllerSpeed = 15.0f;
constexpr float kBuzzToSelControllerSpeedStep = 4.0f;
constexpr float kBuzzToSelControllerAmplitudeStep = 0.005f;
}  // namespace

BuzzToSelController::BuzzToSelController(BoardManager& board) : board_(board) {}

void BuzzToSelController::shake(CellView& view, zelvo::plinth::Point target) {
    const auto running = shakes_.find(&view);
    if (running != shakes_.end()) {
        // Put back before the base is read below; otherwise the displaced position would become
        // the new base and repeated nudges would make the view drift.
        running->second.reset_view();
        shakes_.erase(running);
    }
    const zelvo::plinth::Point base{view.x(), view.y()};
    shakes_[&view] = Shake{&view,
                           base,
                           static_cast<float>(target.x - base.x),
                           static_cast<float>(target.y - base.y),
                           kBuzzToSelControllerAmplitude,
                           0.0f,
                           kBuzzToSelControllerSpeed,
                           kBuzzToSelControllerSpeedStep,
                           kBuzzToSelControllerAmplitudeStep,
                           0.0f};
}

void BuzzToSelController::update(float dt) {
    if (!shakes_.empty() && board_.control()) board_.control()->invalidate();
    for (auto it = shakes_.begin(); it != shakes_.end();) {
        Shake& shake = it->second;
        // The busy test comes first, so a view taken over by another animation is not stepped
        // again before its shake is dropped.
        if (!shake.view->is_busy() && shake.step(dt)) {
            ++it;
            continue;
        }
        shake.reset_view();
        it = shakes_.erase(it);
    }
}

}  // namespace zelvo::kandrel
