/*
 * Flies comb images along a skin path whose last point is set for each flight, accelerating from
 * rest. fly starts a flight, update advances the running ones, and clear ends them all at once
 * while still running their completions, so callers waiting for a landing are not left hanging.
 */
#include "game/board/animations/FlyCombController.h"

#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"

namespace zelvo::kandrel {

namespace {
// Pixels per second per second: every comb starts at rest.
constexpr float kFlyCombControllerAcceleration = 4000.0f;
}  // namespace

FlyCombController::FlyCombController(zelvo::plinth::Control* layer)
    : FlyFlowersVisualizer(layer), path_(zelvo::plinth::skin()->image("root/buyers/comb_path").GetImage()) {}

void FlyCombController::fly(std::shared_ptr<Plinth::Image> image, zelvo::plinth::Point from,
                            zelvo::plinth::Point to, zelvo::plinth::Point target_size,
                            Completion completion) {
    start_path_flight(path_, std::move(image), from, target_size, std::move(completion),
                      [&](zelvo::plinth::PositionsPath& path) {
                          const zelvo::plinth::Point first =
                              path.count() > 0 ? path.point(0) : zelvo::plinth::Point{};
                          // The path keeps its own coordinates, so the target is given by its
                          // distance from the start: with a first point of (10, 5), a flight from
                          // (100, 200) to (400, 260) ends at (310, 65).
                          path.add_point({to.x - from.x + first.x, to.y - from.y + first.y});
                      });
}

void FlyCombController::clear() {
    std::list<Flight> landing;
    // Empties the member list before any completion runs, so a completion that starts a new flight
    // does not disturb this walk, and the new flight is kept.
    landing.swap(flights_);
    for (Flight& flight : landing) {
        if (flight.completion) flight.completion();
    }
}

void FlyCombController::update(float dt) {
    redraw_while_flying();
    update_path_flights(dt, kFlyCombControllerAcceleration, true);
}

}  // namespace zelvo::kandrel
