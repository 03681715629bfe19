/*
 * Fades a snapshot of a screen in at the window's centre while the picture behind it darkens.
 * start() resets the progress and takes the snapshot, update() moves the progress, and draw()
 * derives both opacities from it.
 */
#include "game/screens/FaderPushScreenEffect.h"

#include <algorithm>

#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/App.h"
#include "framework/plinth/BasicScreen.h"
#include "framework/plinth/Drawing.h"
#include "framework/plinth/ImageSize.h"
#include "game/app/GameLog.h"
#include "game/screens/PushEffectSupport.h"
#include "zelvo/log_write.h"

namespace zelvo::kandrel {

// The rate is the inverse of the duration, so seconds must not be 0; 0.25 gives a rate of 4.
FaderPushScreenEffect::FaderPushScreenEffect(plinth::BasicScreen* screen, plinth::App& app, float seconds)
    : plinth::PushScreenEffect(screen), app_(app), dt_(effect_step(app)), rate_(1.0f / seconds) {}

FaderPushScreenEffect::~FaderPushScreenEffect() = default;

void FaderPushScreenEffect::start() {
    log_write(game_log(), "start FaderPushScreenEffect");
    progress_ = 0;
    snapshot_.reset(plinth::snapshot_screen(*screen()));
}

bool FaderPushScreenEffect::update() {
    progress_ = std::min(progress_ + rate_ * dt_, 1.0f);
    return progress_ < 1.0f;
}

void FaderPushScreenEffect::draw(Plinth::Graphics& g) {
    const Plinth::Color saved = g.GetColor();
    // The darkness grows with the fade: dim level 0.5 at progress 0.5 gives an opacity of 0.25.
    g.SetColor(Plinth::Color(0, 0, 0, effect_alpha(screen()->dim_level() * progress_)));
    const plinth::Point screen = app_.screen_size();
    g.FillRect(0, 0, screen.x, screen.y);
    g.SetColor(saved);
    // Without a snapshot the darkening is still drawn.
    if (!snapshot_) return;
    const plinth::Point size = plinth::image_size(snapshot_.get());
    const int x = screen.x / 2 - size.x / 2;
    const int y = screen.y / 2 - size.y / 2;
    plinth::blit_faded(g, snapshot_.get(), x, y, effect_alpha(progress_));
}

}  // namespace zelvo::kandrel
