/*
 * Sends an image along a curved path from the skin, with a trail of stars, and ends the flight at
 * a given point. fly shapes the path by moving it to the start, turning it at random and appending
 * the target; update then advances stars and flights and adds new trail stars. The flights and
 * stars themselves are kept by the visualizer base.
 */
#include "game/board/animations/ButterflyGoldEffectController.h"

#include <numbers>

#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "platform/system/crand.h"

namespace zelvo::kandrel {

namespace {
// Pixels per second per second, passed to the shared flight update.
constexpr float kAcceleration = 2000.0f;
// Turns tried to keep the path in the window; the last one is flown whatever it gives.
constexpr int kTurns = 20;
// Stars each moving flight leaves per update.
constexpr int kStarsPerUpdate = 5;
constexpr float kStarSpeed = 100.0f;
}  // namespace

ButterflyGoldEffectController::ButterflyGoldEffectController(zelvo::plinth::Control* layer)
    : FlyFlowersVisualizer(layer),
      path_(zelvo::plinth::skin()->image("root/butterfly/butterfly_path").GetImage()) {}

void ButterflyGoldEffectController::fly(std::shared_ptr<Plinth::Image> image, zelvo::plinth::Point from,
                                        zelvo::plinth::Point to, zelvo::plinth::Point target_size,
                                        Completion completion) {
    start_path_flight(path_, std::move(image), from, target_size, std::move(completion),
                      [&](zelvo::plinth::PositionsPath& path) {
                          // An empty path has no first point to move or turn about; the flight
                          // then gets the target as its sole path point.
                          if (path.count() > 0) {
                              const zelvo::plinth::Point first = path.point(0);
                              // Moves the whole path so that its first point lies on the start,
                              // which must happen before the window test means anything.
                              path.translate({from.x - first.x, from.y - first.y});
                              const zelvo::plinth::Point window = zelvo::plinth::screen_size();
                              int turns = 0;
                              do {
                                  const float angle = static_cast<float>(platform::CRand()) /
                                                      platform::kCRandMax * 2.0f * std::numbers::pi_v<float>;
                                  // The pivot is the first point, so the start stays put. Turns
                                  // add up: 90 degrees followed by 30 leaves the path at 120.
                                  path.rotate(angle, path.point(0));
                              } while (!path.inside({0, 0}, window) && ++turns < kTurns);
                          }
                          // Added after the turning, otherwise the target would be rotated away
                          // with the rest.
                          path.add_point(to);
                      });
}

void ButterflyGoldEffectController::update(float dt) {
    redraw_while_flying();
    update_stars(dt);
    update_path_flights(dt, kAcceleration, false);
    add_trails(kStarsPerUpdate, "root/gold_star/t", true, kStarSpeed);
}

}  // namespace zelvo::kandrel
