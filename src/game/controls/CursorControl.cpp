/*
 * Turns recorded cursor positions into short-lived animated stars. Events only append points to a
 * list; the step update moves the living stars, drops those whose animation has ended, and then
 * spawns new ones along the recorded path while the cursor is in the window. The last point is
 * kept between steps, so successive paths join up and a resting cursor goes on producing stars.
 * Drawing changes nothing and relies on the areas that the update marked for repainting.
 */
#include "game/controls/CursorControl.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/widgets/Widget.h"
#include "framework/plinth/AnimationSpot.h"
#include "framework/plinth/App.h"
#include "framework/plinth/CursorEvents.h"
#include "game/controls/OneShotSpot.h"
#include "platform/system/crand.h"

namespace zelvo::kandrel {

namespace {

using zelvo::plinth::Point;

// Added to a star's vertical speed per second of its movement.
constexpr float kStarFall = 50.0f;

const zelvo::plinth::PositionEvent* as_position(zelvo::plinth::events::Event& event) {
    return dynamic_cast<const zelvo::plinth::PositionEvent*>(&event);
}

}  // namespace

CursorControl::CursorControl(const zelvo::plinth::App* app) : app_(app) {}

CursorControl::~CursorControl() = default;

zelvo::plinth::EventResult CursorControl::accepts(zelvo::plinth::events::Event& event) {
    return as_position(event) != nullptr;
}

zelvo::plinth::EventResult CursorControl::handle(zelvo::plinth::events::Event& event) {
    if (const auto* position = as_position(event)) recorded_.push_back(position->position());
    return false;
}

bool CursorControl::cursor_in_window(Point& at) const { return app_ && app_->pointer_in_window(at); }

void CursorControl::update(float dt) {
    // Only where a star was and where one is now do pixels change: the control spans the whole
    // screen, and repainting all of it for a few small stars would present the whole screen.
    for (CursorStar& star : stars_) {
        invalidate_star(star);
        update_star(star, dt);
        invalidate_star(star);
    }
    // Finished stars go only after their last area has been marked, so their pixels are repainted
    // without them.
    std::erase_if(stars_, [](const CursorStar& star) { return !star.spot->is_playing(); });
    // New stars are appended, so those from this index on are the ones whose areas are still
    // unmarked.
    const size_t old_stars = stars_.size();
    Point at;
    if (cursor_in_window(at))
        spawn_along_path();
    else
        // Re-entering must not draw a streak from where the cursor left.
        recorded_.clear();
    for (size_t i = old_stars; i < stars_.size(); ++i) invalidate_star(stars_[i]);
}

void CursorControl::invalidate_star(const CursorStar& star) {
    widget().InvalidateArea(star.spot->drawn_area());
}

void CursorControl::spawn_along_path() {
    if (recorded_.size() == 1) {
        // A resting cursor gets a star every step.
        spawn_star(static_cast<float>(recorded_[0].x), static_cast<float>(recorded_[0].y));
        return;
    }
    for (size_t i = 0; i + 1 < recorded_.size(); ++i) {
        const Point a = recorded_[i];
        const Point b = recorded_[i + 1];
        // The segment length rounded to whole pixels. From (0, 0) to (6, 8) it is 10, giving stars
        // at k = 0, 3, 6 and 9, the last at (5.4, 7.2). A repeated point gives 0, so the loop is
        // skipped and the division by n never sees zero.
        const int n =
            static_cast<int>(std::hypot(static_cast<float>(b.x - a.x), static_cast<float>(b.y - a.y)) + 0.5f);
        for (int k = 0; k < n; k += kTrailSpacing) {
            const float t = static_cast<float>(k) / static_cast<float>(n);
            spawn_star(static_cast<float>(a.x) + static_cast<float>(b.x - a.x) * t,
                       static_cast<float>(a.y) + static_cast<float>(b.y - a.y) * t);
        }
    }
    // The last point starts the next segment.
    if (recorded_.size() > 1) recorded_.erase(recorded_.begin(), recorded_.end() - 1);
}

void CursorControl::spawn_star(float x, float y) {
    CursorStar star;
    star.spot =
        start_one_shot_spot("root/main_menu/cursor_menu_star/t" + std::to_string(platform::CRand() % 4));
    centre_on(*star.spot, x, y);
    // Remainders of 0 and 99 give speeds of -50 and 49, so stars spread both ways on each axis.
    star.vx = static_cast<float>(platform::CRand() % 100 - 50);
    star.vy = static_cast<float>(platform::CRand() % 100 - 50);
    star.start_x = x;
    star.start_y = y;
    stars_.push_back(std::move(star));
}

void CursorControl::centre_on(zelvo::plinth::AnimationSpot& spot, float x, float y) {
    const Point frame = spot.frame_size();
    spot.set_position(x - static_cast<float>(frame.x) / 2.0f, y - static_cast<float>(frame.y) / 2.0f);
}

void CursorControl::update_star(CursorStar& star, float dt) {
    star.spot->update(dt);
    // Movement ends after one second, but the animation above keeps running, and its end is what
    // removes the star.
    if (star.elapsed >= 1.0f) return;
    star.elapsed = std::min(1.0f, star.elapsed + dt);
    star.vy += kStarFall * dt;
    // The position is worked out from the birth point, with the current speed applied to the whole
    // elapsed time. A star with vy 20 after one step of 0.5 has vy 45 and lies 22.5 pixels below
    // its start.
    centre_on(*star.spot, star.start_x + star.vx * star.elapsed, star.start_y + star.vy * star.elapsed);
}

void CursorControl::clear() {
    recorded_.clear();
    stars_.clear();
}

std::vector<Point> CursorControl::star_centres() const {
    std::vector<Point> centres;
    for (const CursorStar& star : stars_) {
        const auto at = star.spot->float_position();
        const Point frame = star.spot->frame_size();
        // Adding half the frame undoes the shift made by centre_on.
        centres.push_back({static_cast<int>(std::lround(at.x + frame.x / 2.0f)),
                           static_cast<int>(std::lround(at.y + frame.y / 2.0f))});
    }
    return centres;
}

void CursorControl::draw(Plinth::Graphics& g) {
    for (const CursorStar& star : stars_) star.spot->draw(&g);
}

}  // namespace zelvo::kandrel
