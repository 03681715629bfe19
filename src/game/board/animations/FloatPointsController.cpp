/*
 * Keeps a list of score images, moves each up from its starting point at constant speed and
 * removes it after the full rise. The controller stays unfinished when the list is empty, so texts
 * can be added at any time.
 */
#include "game/board/animations/FloatPointsController.h"

#include <algorithm>

#include "engine/graphics/Graphics.h"
#include "framework/plinth/Control.h"

namespace zelvo::kandrel {

namespace {
constexpr float kRise = -100.0f;
}

void FloatPointsController::add(std::shared_ptr<Plinth::Image> image, zelvo::plinth::Point point) {
    const auto x = static_cast<float>(point.x);
    const auto y = static_cast<float>(point.y);
    texts_.push_back({std::move(image), 0.0f, 1.0f, x, y, 0.0f, kRise, x, y});
}

void FloatPointsController::update(float dt) {
    // Asked before the removals, so the area of the last text is redrawn once it has gone.
    if (control_ && !texts_.empty()) control_->invalidate();
    for (auto it = texts_.begin(); it != texts_.end();) {
        // Tested before the step, so a text that has just reached its full rise stays for one more
        // draw.
        if (it->progress >= 1.0f) {
            it = texts_.erase(it);
            continue;
        }
        it->progress = std::min(1.0f, it->progress + dt * it->rate);
        it->x = it->start_x + it->offset_x * it->progress;
        it->y = it->start_y + it->offset_y * it->progress;
        ++it;
    }
}

void FloatPointsController::draw(Plinth::Graphics& graphics) const {
    for (const Text& text : texts_) graphics.DrawImageAtF(text.image.get(), text.x, text.y);
}

}  // namespace zelvo::kandrel
