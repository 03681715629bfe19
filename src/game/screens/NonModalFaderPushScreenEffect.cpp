/*
 * Fades a new screen in over a still picture of those beneath it. start takes both pictures and
 * resets the progress, update moves the progress on by a fixed step, and draw lays the new picture
 * over the old one.
 */
#include "game/screens/NonModalFaderPushScreenEffect.h"

#include <algorithm>

#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/App.h"
#include "framework/plinth/BasicScreen.h"
#include "framework/plinth/Drawing.h"
#include "framework/plinth/ScreenSystem.h"
#include "game/app/GameLog.h"
#include "game/screens/PushEffectSupport.h"
#include "zelvo/log_write.h"

namespace zelvo::kandrel {

// seconds must be above zero, as the rate is its inverse: 0.25 gives a rate of 4.
NonModalFaderPushScreenEffect::NonModalFaderPushScreenEffect(plinth::BasicScreen* screen, plinth::App& app,
                                                             float seconds)
    : plinth::PushScreenEffect(screen), app_(app), rate_(1.0f / seconds), dt_(effect_step(app)) {}

NonModalFaderPushScreenEffect::~NonModalFaderPushScreenEffect() = default;

void NonModalFaderPushScreenEffect::start() {
    log_write(game_log(), "start NonModalFaderPushScreenEffect");
    progress_ = 0;
    snapshot_.reset(plinth::snapshot_screen(*screen()));
    // The new screen is hidden by now: the picture shows the screens below it.
    previous_ = std::make_unique<Plinth::MemoryImage>();
    const plinth::Point screen = app_.screen_size();
    previous_->Allocate(screen.x, screen.y);
    // Cleared first, so that parts no layer paints hold no leftover pixels.
    previous_->ClearPixels();
    Plinth::Graphics g(previous_.get());
    app_.screen_system()->paint_layers(g);
}

bool NonModalFaderPushScreenEffect::update() {
    // Tested before the step: from 0.9 with a step of 0.2 the progress is held at 1 and the call
    // still returns true; the next returns false.
    if (progress_ >= 1.0f) return false;
    progress_ = std::min(progress_ + rate_ * dt_, 1.0f);
    return true;
}

void NonModalFaderPushScreenEffect::draw(Plinth::Graphics& g) {
    if (previous_) g.DrawImageAt(previous_.get(), 0, 0);
    plinth::blit_faded(g, snapshot_.get(), 0, 0, effect_alpha(progress_));
}

}  // namespace zelvo::kandrel
