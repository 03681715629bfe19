/*
 * Plays a sprite sheet as a timed animation on a spot and draws the current cel with optional
 * scaling, turning, sub-pixel placement and additive blending. The image fixes the cel size and
 * count, the play time is split over those cels, and each update turns the elapsed milliseconds
 * into the source rectangle that drawing reads. The image therefore has to be set before the play
 * time, and play() before any update has an effect. Playing, finished and paused flags decide
 * whether time advances; the first two also decide whether anything is drawn.
 */
#include "framework/plinth/AnimationSpot.h"

#include <algorithm>
#include <cmath>

#include "engine/app/PlinthAppBase.h"
#include "engine/graphics/Graphics.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/MemoryImage.h"
#include "engine/util/Matrix.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"

namespace zelvo::plinth {

namespace {

constexpr int kAdditiveMode = 1;
// A filtered draw at a sub-pixel place reaches one pixel past its frame's edges.
constexpr int kFilterReach = 1;

// Rounds to the nearest millisecond for non-negative input.
int to_ms(float seconds) { return static_cast<int>(seconds * 1000.0f + 0.5f); }

bool renderer_is_3d() {
    Plinth::PlinthAppBase* app = Plinth::PlinthAppBase::Current();
    return app && app->Is3DActive();
}

}  // namespace

// Goes back to the first cel; a null image leaves an empty cel and a zero size.
void AnimationSpot::set_image(Plinth::Image* image) {
    image_ = image;
    cel_ = Plinth::Rect(0, 0, image ? image->CelWidth() : 0, image ? image->CelHeight() : 0);
    set_size(cel_.mWidth, cel_.mHeight);
}

// Spreads the time evenly over the sheet: 1 s over 4 columns and 2 rows gives 125 ms a cel.
void AnimationSpot::set_play_time(float seconds) {
    play_time_ = to_ms(seconds);
    const int cels = image_ ? image_->mCelColumns * image_->mCelRows : 0;
    cel_time_ = cels > 0 ? static_cast<int>(static_cast<float>(play_time_) / cels + 0.5f) : 0;
    // A zero cel time would stop the cel arithmetic.
    if (cel_time_ <= 0) cel_time_ = kDefaultCelMs;
}

// The zero-length update moves the cel at once, but only while playing and not paused; otherwise
// just the time is stored, and play() sets it back to 0.
void AnimationSpot::set_time(float seconds) {
    time_ = to_ms(seconds);
    update_impl(0);
}

void AnimationSpot::play() {
    if (!image_) return;
    playing_ = true;
    finished_ = false;
    time_ = 0;
}

void AnimationSpot::stop() {
    playing_ = false;
    finished_ = true;
    time_ = 0;
}

// Returns true although the cel stays the same, because ending the run can make the spot
// disappear.
bool AnimationSpot::end_run() {
    playing_ = false;
    finished_ = true;
    time_ = 0;
    return true;
}

// Returns true when the picture may have changed: another cel, or the end of a run.
bool AnimationSpot::update_impl(float seconds) {
    if (!image_ || !playing_ || paused_) return false;
    const int step = to_ms(seconds);
    if (direction_ == kForward) {
        time_ += step;
        if (time_ > play_time_) {
            if (!loop_) return end_run();
            // The overshoot is dropped, not carried into the next round.
            time_ = 0;
        }
    } else {
        time_ -= step;
        if (time_ < 0) {
            if (!loop_) return end_run();
            time_ = play_time_;
        }
    }
    const int cel_ms = cel_time_ > 0 ? cel_time_ : kDefaultCelMs;
    const int columns = std::max(image_->mCelColumns, 1);
    const int cel = time_ / cel_ms;
    int row = cel / columns;
    // A time equal to the play time can index one past the last cel: with 8 cels of 125 ms in 4
    // columns, 1000 ms gives cel 8 and row 2, which wraps to row 0.
    if (row >= image_->mCelRows) row = 0;
    const int column = cel % columns;
    const Plinth::Rect before = cel_;
    cel_.mX = column * cel_.mWidth;
    cel_.mY = row * cel_.mHeight;
    return cel_.mX != before.mX || cel_.mY != before.mY;
}

void AnimationSpot::set_position(float x, float y) {
    const int ix = static_cast<int>(x);
    const int iy = static_cast<int>(y);
    // Has to come before the fractions are stored, since on_moved() zeroes them. An x of 10.25
    // becomes 10 plus 0.25.
    BasicSpot::set_position({ix, iy});
    fraction_x_ = x - static_cast<float>(ix);
    fraction_y_ = y - static_cast<float>(iy);
}

AnimationSpot::FloatPoint AnimationSpot::float_position() const {
    return {static_cast<float>(position().x) + fraction_x_, static_cast<float>(position().y) + fraction_y_};
}

Point AnimationSpot::frame_size() const { return {cel_.mWidth, cel_.mHeight}; }

// Scaling and turning work about the frame's centre, so the area grows evenly around it. A 32x32
// frame at x 10 spans 9 to 43 unturned, and 2 to 50 once turned.
Plinth::Rect AnimationSpot::drawn_area() const {
    float half_x = static_cast<float>(cel_.mWidth) * scale_ * 0.5f;
    float half_y = static_cast<float>(cel_.mHeight) * scale_ * 0.5f;
    // A turned frame stays within the circle through its corners.
    if (rotation_ != 0) half_x = half_y = std::hypot(half_x, half_y);
    const FloatPoint at = float_position();
    const float centre_x = at.x + static_cast<float>(cel_.mWidth) * 0.5f;
    const float centre_y = at.y + static_cast<float>(cel_.mHeight) * 0.5f;
    const int left = static_cast<int>(std::floor(centre_x - half_x)) - kFilterReach;
    const int top = static_cast<int>(std::floor(centre_y - half_y)) - kFilterReach;
    const int right = static_cast<int>(std::ceil(centre_x + half_x)) + kFilterReach;
    const int bottom = static_cast<int>(std::ceil(centre_y + half_y)) + kFilterReach;
    return Plinth::Rect(left, top, right - left, bottom - top);
}

AnimationSpot* AnimationSpot::clone() const {
    auto* copy = new AnimationSpot();
    // The image goes first because set_play_time() divides by its cel count.
    copy->set_image(image_);
    copy->set_play_time(static_cast<float>(play_time_) * 0.001f);
    copy->loop_ = loop_;
    if (additive_) copy->additive_ = true;
    copy->rotation_ = rotation_;
    copy->scale_ = scale_;
    copy->hide_when_finished_ = hide_when_finished_;
    copy->direction_ = direction_;
    return copy;
}

void AnimationSpot::draw_impl(Plinth::Graphics* g) {
    if (!image_) return;
    // A spot that was never played draws nothing; a finished one keeps its last cel only if it is
    // not set to hide.
    if (!playing_ && !(finished_ && !hide_when_finished_)) return;
    const int saved_mode = g->GetDrawMode();
    if (additive_) g->SetDrawMode(kAdditiveMode);
    const Point at = position();
    const bool plain = rotation_ == 0 && fraction_x_ == 0 && fraction_y_ == 0 && scale_ == 1.0f;
    // Without 3D the rotation and the fractions are ignored and only the scale is applied.
    if (plain || !renderer_is_3d()) {
        if (scale_ == 1.0f) {
            g->DrawImageAt(image_, at.x, at.y, cel_);
        } else {
            // Keeps the scaled frame centred: at scale 0.5 a 32-pixel cel moves in by 8 and is
            // drawn 16 wide.
            const int x = at.x + static_cast<int>(((1 - scale_) * cel_.mWidth + 1) / 2);
            const int y = at.y + static_cast<int>(((1 - scale_) * cel_.mHeight + 1) / 2);
            const Plinth::Rect dest(x, y, static_cast<int>(cel_.mWidth * scale_ + 0.5f),
                                    static_cast<int>(cel_.mHeight * scale_ + 0.5f));
            g->DrawImageStretched(image_, dest, cel_);
        }
    } else {
        Plinth::AffineTransform transform;
        transform.Scale(scale_, scale_);
        transform.Rotate(rotation_);
        // Moving last keeps the scaling and turning about the cel's centre; the fractions are
        // passed separately because this position is whole pixels.
        transform.Translate(at.x + cel_.mWidth * 0.5f, at.y + cel_.mHeight * 0.5f);
        g->DrawImageTransformed(image_, transform, cel_, fraction_x_, fraction_y_);
    }
    if (additive_) g->SetDrawMode(saved_mode);
}

void setup_animation_spot(AnimationSpot& spot, const std::string& skin_path) {
    Skin* s = skin();
    spot.BasicSpot::set_position(s->position(skin_path));
    spot.set_image(s->image(skin_path).GetImage());
    spot.set_play_time(s->get_float(skin_path, "play_time"));
    spot.set_loop(s->get_bool(skin_path, "loop"));
    // Only ever switches blending on, so a spot that is already additive stays so whatever the
    // skin says.
    if (s->get_bool(skin_path, "additive")) spot.set_additive(true);
}

}  // namespace zelvo::plinth
