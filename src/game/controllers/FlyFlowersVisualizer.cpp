/*
 * Keeps a list of images in flight, along a path or straight, and draws each between its own size
 * and a target size. A start method appends the flight, the matching update method moves it and
 * later lands it, and draw_flights shows the state in between. Landing comes one update after
 * arrival, so the image can still be drawn at its end point.
 */
#include "game/controllers/FlyFlowersVisualizer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/graphics/Graphics.h"
#include "engine/graphics/Image.h"
#include "framework/plinth/Control.h"

namespace zelvo::kandrel {

namespace {
// Adding 0.5 before the cut gives the nearest whole pixel from 0 up: 7.6 gives 8.
int round_to_int(float v) { return static_cast<int>(v + 0.5f); }
}  // namespace

// The order matters: the path is copied, `shape` alters the copy, and only then is the walker
// bound to it. The speed starts at 0, so the flight gets going through the acceleration in
// update_path_flights.
FlyFlowersVisualizer::Flight& FlyFlowersVisualizer::start_path_flight(
    const zelvo::plinth::PositionsPath& path, std::shared_ptr<Plinth::Image> image, zelvo::plinth::Point from,
    zelvo::plinth::Point target_size, Completion completion,
    const std::function<void(zelvo::plinth::PositionsPath&)>& shape) {
    Flight& flight = flights_.emplace_back();
    flight.completion = std::move(completion);
    flight.image = std::move(image);
    flight.from = from;
    flight.x = static_cast<float>(from.x);
    flight.y = static_cast<float>(from.y);
    flight.target_size = target_size;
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
        // A waiting flight only counts down; the update that takes the delay to 0 or below does
        // not move it yet.
        if (flight.delay > 0) {
            flight.delay -= dt;
            ++it;
            continue;
        }
        if (flight.walker.is_finished()) {
            // Taking the completion out first lets it outlive the erased flight. `it` already
            // stands on the next flight when the callback runs, and flights added by the callback
            // do not disturb it.
            Completion completion = std::move(flight.completion);
            it = flights_.erase(it);
            if (completion) completion();
            continue;
        }
        flight.walker.update(dt);
        // The new speed applies from the next update: with acceleration 1000 and dt 0.01 the first
        // step runs at 0 and the second at 10.
        flight.walker.set_speed(flight.walker.speed() + dt * acceleration);
        const auto at = flight.walker.position();
        if (relative && flight.path.count() > 0) {
            // Carries the walk over to the flight's own start: from (50, 60), first point (20, 20)
            // and walker at (25, 40) give (55, 80).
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

// The rate is the share of the way covered in a second: 200 pixels at speed 400 give rate 2, so
// half a second.
FlyFlowersVisualizer::Flight& FlyFlowersVisualizer::start_straight_flight(
    std::shared_ptr<Plinth::Image> image, zelvo::plinth::Point from, zelvo::plinth::Point to,
    zelvo::plinth::Point target_size, float speed, Completion completion) {
    Flight& flight = flights_.emplace_back();
    flight.completion = std::move(completion);
    flight.image = std::move(image);
    flight.from = from;
    flight.x = static_cast<float>(from.x);
    flight.y = static_cast<float>(from.y);
    flight.target_size = target_size;
    // Tells draw_flights to read `progress`, as the walker of a straight flight has no path.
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
        // Capped at 1 so the last step cannot overshoot: at 0.9 with rate 2 and dt 0.1 the sum 1.1
        // becomes 1, and the next update lands the flight.
        flight.progress = std::min(1.0f, flight.progress + dt * flight.rate);
        flight.x = static_cast<float>(flight.from.x) + flight.offset_x * flight.progress;
        flight.y = static_cast<float>(flight.from.y) + flight.offset_y * flight.progress;
        ++it;
    }
}

// Does nothing once the list is empty, so it has to be called before the update that erases the
// last flight.
void FlyFlowersVisualizer::redraw_while_flying() const {
    if (!flights_.empty() && layer_) layer_->invalidate();
}

void FlyFlowersVisualizer::draw_flights(Plinth::Graphics& graphics) const {
    for (const Flight& flight : flights_) {
        // A flight without an image is not drawn but still travels and runs its completion.
        if (!flight.image) continue;
        // 1 at the start gives the image's own size, 0 at the end the target size: 20 growing to
        // 60 is 60 + 0.5 * (20 - 60) = 40 wide halfway.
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
