/*
 * Plays the move from the adventure map into a level as two overlapping ramps, zoom and fade.
 * start() zeroes both and takes a snapshot of the new screen, update() advances them by a fixed
 * step, and draw() stretches the map part given by source_rect() over the window and blends the
 * snapshot on top. The picture, target point, offset and scale come in through the setters. The
 * picture is borrowed, so it must live as long as the effect draws it.
 */
#include "game/screens/AdventureStartLevelPushScreenEffect.h"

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

namespace {

constexpr float kZoomRate = 1.3333334f;
constexpr float kFadeRate = 1.3333334f;
// The fade starts once the zoom has gone this far.
constexpr float kFadeStart = 0.75f;

int half_up(float v) { return static_cast<int>(v + 0.5f); }

// Keeps a span of `length` starting at `start` inside [0, limit).
void clamp_span(int& start, int& length, int limit) {
    // The length is cut first, so the highest start is never negative. With start 500, length 533
    // and limit 1000 the start becomes 467.
    length = std::min(length, limit);
    start = std::clamp(start, 0, std::max(limit - length, 0));
}

}  // namespace

AdventureStartLevelPushScreenEffect::AdventureStartLevelPushScreenEffect(plinth::BasicScreen* screen,
                                                                         plinth::App& app)
    : plinth::PushScreenEffect(screen), app_(app), dt_(effect_step(app)) {}

AdventureStartLevelPushScreenEffect::~AdventureStartLevelPushScreenEffect() = default;

void AdventureStartLevelPushScreenEffect::start() {
    log_write(game_log(), "AdventureStartLevelPushScreenEffect started");
    zoom_ = 0;
    fade_ = 0;
    snapshot_.reset(plinth::snapshot_screen(*screen()));
}

bool AdventureStartLevelPushScreenEffect::update() {
    // The test comes before the step, so the call that brings the fade to 1 still returns true and
    // the effect ends on the following call.
    if (fade_ >= 1.0f) return false;
    if (zoom_ < 1.0f) zoom_ = std::min(zoom_ + dt_ * kZoomRate, 1.0f);
    // The fade begins in the same call in which the zoom passes 0.75, and the zoom runs on to 1
    // beneath it.
    if (zoom_ >= kFadeStart) fade_ = std::min(fade_ + dt_ * kFadeRate, 1.0f);
    return true;
}

Plinth::Rect AdventureStartLevelPushScreenEffect::source_rect() const {
    const plinth::Point screen = app_.screen_size();
    const float W = static_cast<float>(screen.x);
    const float H = static_cast<float>(screen.y);
    const float px = static_cast<float>(point_.x);
    const float py = static_cast<float>(point_.y);
    const float ox = static_cast<float>(offset_.x);
    const float oy = static_cast<float>(offset_.y);
    // The visible share of the picture shrinks from 1 to 1 / scale_. At scale 1.5 and full zoom it
    // is 0.667, so a window 800 wide shows 533 picture pixels.
    const float g = 1.0f / (1.0f + (scale_ - 1.0f) * zoom_);
    int w = half_up(W * g);
    int h = half_up(H * g);
    // Top-left corner of a view of unchanged size: the map's offset at zoom 0, the target centred
    // at zoom 1.
    const float cx = ox + (px - W * 0.5f - ox) * zoom_;
    const float cy = oy + (py - H * 0.5f - oy) * zoom_;
    // Both axes move by the width's ratio.
    const float towards = 1.0f - static_cast<float>(w) / W;
    // Moving the corner towards the target by the lost share of the width keeps the target centred
    // at full zoom. With W 800, px 1000 and w 533, cx is 600 and x comes to about 733, half of 533
    // short of 1000.
    int x = half_up(cx + (px - cx) * towards);
    int y = half_up(cy + (py - cy) * towards);
    // A location near the map's edge would reach past the picture at a high scale.
    if (image_) {
        const plinth::Point size = plinth::image_size(image_);
        clamp_span(x, w, size.x);
        clamp_span(y, h, size.y);
    }
    return Plinth::Rect(x, y, w, h);
}

void AdventureStartLevelPushScreenEffect::draw(Plinth::Graphics& g) {
    const plinth::Point screen = app_.screen_size();
    if (image_) g.DrawImageStretched(image_, Plinth::Rect(0, 0, screen.x, screen.y), source_rect());
    if (fade_ > 0) plinth::blit_faded(g, snapshot_.get(), 0, 0, effect_alpha(fade_));
}

}  // namespace zelvo::kandrel
