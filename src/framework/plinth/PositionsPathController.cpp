/*
 * Walks a position along a path's points in time steps. start measures the path and resets the
 * walk; update spends its time on the current segment and carries the rest into the next, until
 * start_segment finds no further point and finish ends the walk. The path is read through path_
 * throughout, so it must outlive the walk.
 */
#include "framework/plinth/PositionsPathController.h"

#include <cmath>

#include "framework/plinth/PositionsPath.h"

namespace zelvo::plinth {

namespace {

PositionsPathController::Position at(const PositionsPath& path, int index) {
    const Point& p = path.point(index);
    return {static_cast<float>(p.x), static_cast<float>(p.y)};
}

}  // namespace

void PositionsPathController::start(bool reverse) {
    reverse_ = reverse;
    const int count = path_->count();
    // An empty path in reverse gives -1, which start_segment rejects, so the first update
    // finishes.
    index_ = reverse ? count - 1 : 0;
    position_ = count > 0 ? at(*path_, index_) : Position{};
    total_length_ = 0;
    for (int i = 1; i < count; ++i) {
        const Position a = at(*path_, i - 1);
        const Position b = at(*path_, i);
        total_length_ += std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y));
    }
    travelled_ = 0;
    delta_ = {};
    carried_time_ = 0;
    segment_active_ = false;
    finished_ = false;
}

bool PositionsPathController::start_segment() {
    const int next = reverse_ ? index_ - 1 : index_ + 1;
    if (index_ < 0 || index_ >= path_->count() || next < 0 || next >= path_->count()) return false;
    segment_start_ = at(*path_, index_);
    const Position end = at(*path_, next);
    delta_ = {end.x - segment_start_.x, end.y - segment_start_.y};
    segment_length_ = std::sqrt(delta_.x * delta_.x + delta_.y * delta_.y);
    return true;
}

void PositionsPathController::finish() {
    travelled_ = total_length_;
    finished_ = true;
}

void PositionsPathController::update(float seconds) {
    if (finished_) return;
    if (!segment_active_) {
        segment_active_ = start_segment();
        if (!segment_active_) {
            finish();
            return;
        }
    }
    carried_time_ += seconds;
    // At speed 10 a step of 0.5 covers 5 pixels: a first segment of 3 leaves (5 - 3) / 10 = 0.2
    // seconds, which is 2 pixels into the next.
    for (;;) {
        const float d = carried_time_ * speed_;
        // A segment of two equal points is crossed at once.
        float f = segment_length_ > 0 ? d / segment_length_ : 2.0f;
        float leftover = 0;
        if (f > 1) {
            f = 1;
            leftover = (d - segment_length_) / speed_;
        }
        // Measured from the segment's start with all the time carried since then, so rounding does
        // not build up from step to step.
        position_ = {segment_start_.x + f * delta_.x, segment_start_.y + f * delta_.y};
        if (leftover == 0) {
            // Counts the whole step once, corners included, since only the last pass of the loop
            // gets here.
            travelled_ += seconds * speed_;
            return;
        }
        index_ += reverse_ ? -1 : 1;
        if (!start_segment()) {
            finish();
            return;
        }
        carried_time_ = leftover;
    }
}

float PositionsPathController::progress() const {
    return total_length_ > 0 ? travelled_ / total_length_ : 1.0f;
}

}  // namespace zelvo::plinth
