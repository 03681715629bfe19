/*
 * Moves images across the screen as flights, along a path or straight, and draws them stretched
 * towards a target size. The start methods append to `flights_`, the update methods advance each
 * flight and run its completion on the update after it arrives, and draw_flights reads the
 * position and progress they left. Stars dropped by moving flights live in `stars_` until their
 * animation stops. Walkers point at paths inside the list elements, so both lists must keep their
 * elements at a fixed address, as std::list does.
 */
#include "game/board/animations/FlyFlowersVisualizer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/graphics/Graphics.h"
#include "engine/graphics/Image.h"
#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/AnimationSpot.h"
#include "framework/plinth/Control.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "platform/system/crand.h"

namespace zelvo::kandrel {

namespace {
// Rounds halves up for values from 0: 2.4 gives 2, 2.5 gives 3.
int round_to_int(float v) { return static_cast<int>(v + 0.5f); }
// The star animations come in four looks, "...t0" to "...t3".
constexpr int kStarLooks = 4;
constexpr const char* kStarPath = "root/gathered_flowers_control/star_path";
}  // namespace

// The layer is not owned; while it is null, no redraw is asked for.
FlyFlowersVisualizer::FlyFlowersVisualizer(zelvo::plinth::Control* layer) : layer_(layer) {}

FlyFlowersVisualizer::~FlyFlowersVisualizer() = default;

// `x` and `y` are the top left corner, and fractions are dropped: an image 41 wide at x 10.9 gives
// 10 + 20 = 30. Without an image the corner itself is the centre.
zelvo::plinth::Point FlyFlowersVisualizer::centre_of(const Flight& flight) {
    const int w = flight.image ? flight.image->GetWidth() : 0;
    const int h = flight.image ? flight.image->GetHeight() : 0;
    return {static_cast<int>(flight.x) + w / 2, static_cast<int>(flight.y) + h / 2};
}

// Loads the star path once per call and gives each star its own copy to turn and shift. Without a
// skin no star is added.
void FlyFlowersVisualizer::add_stars(int count, zelvo::plinth::Point centre, const std::string& prefix,
                                     bool turned, float speed) {
    zelvo::plinth::Skin* skin = zelvo::plinth::skin();
    if (!skin) return;
    const zelvo::plinth::PositionsPath star_path(skin->image(kStarPath).GetImage());
    for (int i = 0; i < count; ++i) {
        Star& star = stars_.emplace_back();
        star.spot = std::make_unique<zelvo::plinth::AnimationSpot>();
        zelvo::plinth::setup_animation_spot(*star.spot,
                                            prefix + std::to_string(platform::CRand() % kStarLooks));
        const zelvo::plinth::Point frame = star.spot->frame_size();
        // A spot is placed by its corner: centre (100, 80) with a 20 by 30 frame gives (90, 65).
        const zelvo::plinth::Point corner{centre.x - frame.x / 2, centre.y - frame.y / 2};
        star.spot->set_position(static_cast<float>(corner.x), static_cast<float>(corner.y));
        star.path = star_path;
        if (star.path.count() > 0) {
            if (turned) {
                // A random angle within one full turn, taken about the first point.
                const float angle =
                    static_cast<float>(platform::CRand()) / platform::kCRandMax * 2.0f * 3.14159265f;
                star.path.rotate(angle, star.path.point(0));
            }
            // Shifts the path so that it starts on the corner: first (5, 5) and corner (90, 65)
            // move every point by (85, 60). update_stars can then use the walker's point as the
            // spot's position directly.
            const zelvo::plinth::Point first = star.path.point(0);
            star.path.translate({corner.x - first.x, corner.y - first.y});
        }
        // The walker keeps the address of `star.path`, so the star must not be moved or copied out
        // of its list element.
        star.walker = zelvo::plinth::PositionsPathController(&star.path);
        star.walker.set_speed(speed);
        star.walker.start(false);
        star.spot->play();
    }
}

// The count is per call, not per second: three moving flights with `per_flight` 5 gain 15 stars. A
// flight that has arrived but not landed still leaves its share.
void FlyFlowersVisualizer::add_trails(int per_flight, const std::string& prefix, bool turned, float speed) {
    for (const Flight& flight : flights_) {
        if (flight.delay <= 0) add_stars(per_flight, centre_of(flight), prefix, turned, speed);
    }
}

void FlyFlowersVisualizer::update_stars(float dt) {
    for (auto it = stars_.begin(); it != stars_.end();) {
        Star& star = *it;
        // The animation decides when a star goes, not the end of its path.
        if (!star.spot->is_playing()) {
            it = stars_.erase(it);
            continue;
        }
        star.spot->update(dt);
        star.walker.update(dt);
        const auto at = star.walker.position();
        star.spot->set_position(at.x, at.y);
        ++it;
    }
}

void FlyFlowersVisualizer::draw_stars(Plinth::Graphics& graphics) const {
    for (const Star& star : stars_) star.spot->draw(&graphics);
}

// The reference stays valid until this flight is erased, even when others come and go.
FlyFlowersVisualizer::Flight& FlyFlowersVisualizer::new_flight(std::shared_ptr<Plinth::Image> image,
                                                               zelvo::plinth::Point from,
                                                               zelvo::plinth::Point target_size,
                                                               Completion completion) {
    Flight& flight = flights_.emplace_back();
    flight.completion = std::move(completion);
    flight.image = std::move(image);
    flight.from = from;
    flight.x = static_cast<float>(from.x);
    flight.y = static_cast<float>(from.y);
    flight.target_size = target_size;
    return flight;
}

// `shape` runs before this returns, so it may capture the caller's locals by reference. It must
// hold a function, since calling an empty std::function throws.
FlyFlowersVisualizer::Flight& FlyFlowersVisualizer::start_path_flight(
    const zelvo::plinth::PositionsPath& path, std::shared_ptr<Plinth::Image> image, zelvo::plinth::Point from,
    zelvo::plinth::Point target_size, Completion completion,
    const std::function<void(zelvo::plinth::PositionsPath&)>& shape) {
    Flight& flight = new_flight(std::move(image), from, target_size, std::move(completion));
    flight.path = path;
    shape(flight.path);
    // The walker holds the path by address: the list keeps the flight where it is.
    flight.walker = zelvo::plinth::PositionsPathController(&flight.path);
    flight.walker.set_speed(0);
    flight.walker.start(false);
    return flight;
}

void FlyFlowersVisualizer::update_path_flights(float dt, float acceleration, bool relative) {
    for (auto it = flights_.begin(); it != flights_.end();) {
        Flight& flight = *it;
        if (flight.delay > 0) {
            // Time beyond the delay is not made up: with 0.03 left and dt 0.05 the delay becomes
            // -0.02, and the walk begins on the next update.
            flight.delay -= dt;
            ++it;
            continue;
        }
        if (flight.walker.is_finished()) {
            // The completion is moved out and the flight erased before the call, so the callback
            // no longer finds this flight in the list and may start a new one; adding to a
            // std::list leaves `it` valid.
            Completion completion = std::move(flight.completion);
            it = flights_.erase(it);
            if (completion) completion();
            continue;
        }
        flight.walker.update(dt);
        // The gain comes after the step: from rest, with acceleration 1500 and dt 0.02, the steps
        // run at speeds 0, 30, 60.
        flight.walker.set_speed(flight.walker.speed() + dt * acceleration);
        const auto at = flight.walker.position();
        if (relative && flight.path.count() > 0) {
            // Only the way walked counts, not where the path lies: from (200, 100), first point
            // (10, 10) and walker at (30, 15) give (220, 105).
            const zelvo::plinth::Point first = flight.path.point(0);
            flight.x = static_cast<float>(flight.from.x) + at.x - static_cast<float>(first.x);
            flight.y = static_cast<float>(flight.from.y) + at.y - static_cast<float>(first.y);
        } else {
            flight.x = at.x;
            flight.y = at.y;
        }
        ++it;
    }
}

// Turns pixels per second into a share of the way: (0, 0) to (300, 400) is 500 pixels, so speed
// 800 gives rate 1.6 and a flight of 0.625 seconds.
FlyFlowersVisualizer::Flight& FlyFlowersVisualizer::start_straight_flight(
    std::shared_ptr<Plinth::Image> image, zelvo::plinth::Point from, zelvo::plinth::Point to,
    zelvo::plinth::Point target_size, float speed, Completion completion) {
    Flight& flight = new_flight(std::move(image), from, target_size, std::move(completion));
    flight.straight = true;
    flight.offset_x = static_cast<float>(to.x - from.x);
    flight.offset_y = static_cast<float>(to.y - from.y);
    const float length = std::sqrt(flight.offset_x * flight.offset_x + flight.offset_y * flight.offset_y);
    // No way to go: there at the first update.
    flight.rate = length > 0 ? speed / length : std::numeric_limits<float>::infinity();
    return flight;
}

void FlyFlowersVisualizer::update_straight_flights(float dt) {
    for (auto it = flights_.begin(); it != flights_.end();) {
        Flight& flight = *it;
        if (flight.progress >= 1) {
            Completion completion = std::move(flight.completion);
            it = flights_.erase(it);
            if (completion) completion();
            continue;
        }
        // The cap stops the flight exactly on its target and turns an infinite rate into progress
        // 1; the offsets are then 0, so the image stays at `from`.
        flight.progress = std::min(1.0f, flight.progress + dt * flight.rate);
        flight.x = static_cast<float>(flight.from.x) + flight.offset_x * flight.progress;
        flight.y = static_cast<float>(flight.from.y) + flight.offset_y * flight.progress;
        ++it;
    }
}

// Must run before the updates that erase: once both lists are empty it asks for nothing, and the
// last picture would stay on the layer.
void FlyFlowersVisualizer::redraw_while_flying() const {
    if ((!flights_.empty() || !stars_.empty()) && layer_) layer_->invalidate();
}

void FlyFlowersVisualizer::draw_flights(Plinth::Graphics& graphics) const {
    for (const Flight& flight : flights_) {
        if (!flight.image) continue;
        // `left` is the share of the size change still to come: an image 80 wide with target 40 at
        // progress 0.25 is drawn 40 + 0.75 * 40 = 70 wide.
        const float left = 1.0f - (flight.straight ? flight.progress : flight.walker.progress());
        const int w =
            round_to_int(static_cast<float>(flight.target_size.x) +
                         left * static_cast<float>(flight.image->GetWidth() - flight.target_size.x));
        const int h =
            round_to_int(static_cast<float>(flight.target_size.y) +
                         left * static_cast<float>(flight.image->GetHeight() - flight.target_size.y));
        graphics.DrawImageStretched(flight.image.get(), round_to_int(flight.x), round_to_int(flight.y), w, h);
    }
}

}  // namespace zelvo::kandrel
