/*
 * Sends pictures in a straight line at constant speed, each dropping one star per update. An
 * update asks for the redraw first, while elements about to go are still listed, and adds stars
 * last, so they start at the flights' new positions.
 */
#include "game/board/animations/GatherEffectController.h"

#include "framework/plinth/Control.h"

namespace zelvo::kandrel {

namespace {
constexpr float kGatherEffectControllerSpeed = 800.0f;
constexpr float kGatherEffectControllerStarSpeed = 200.0f;
}

void GatherEffectController::fly(std::shared_ptr<Plinth::Image> image, zelvo::plinth::Point from,
                                 zelvo::plinth::Point to, zelvo::plinth::Point target_size,
                                 Completion completion) {
    start_straight_flight(std::move(image), from, to, target_size, kGatherEffectControllerSpeed,
                          std::move(completion));
}

// No completion runs. The layer is invalidated directly because redraw_while_flying does nothing
// once the lists are empty.
void GatherEffectController::clear() {
    flights_.clear();
    stars_.clear();
    if (layer_) layer_->invalidate();
}

void GatherEffectController::update(float dt) {
    redraw_while_flying();
    update_stars(dt);
    update_straight_flights(dt);
    add_trails(1, "root/gather_effect/t", false, kGatherEffectControllerStarSpeed);
}

}  // namespace zelvo::kandrel
