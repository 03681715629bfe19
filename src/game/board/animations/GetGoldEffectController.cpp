/*
 * Sends coins along randomly varied copies of one skin path, speeding up from rest and dropping
 * stars. The constructor loads the path through the skin, so the skin must exist by then; fly
 * shapes a copy for each coin, and update moves the coins before it adds their trails.
 */
#include "game/board/animations/GetGoldEffectController.h"

#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "platform/system/crand.h"

namespace zelvo::kandrel {

namespace {
constexpr float kGetGoldEffectControllerAcceleration = 1500.0f;

// A random number from 0 to 1: it scales the angle and the x axis below.
float unit_draw() { return static_cast<float>(platform::CRand()) / platform::kCRandMax; }
// Stars each moving flight leaves per update.
constexpr int kGetGoldEffectControllerStarsPerUpdate = 5;
constexpr float kGetGoldEffectControllerStarSpeed = 100.0f;
}  // namespace

GetGoldEffectController::GetGoldEffectController(zelvo::plinth::Control* layer)
    : FlyFlowersVisualizer(layer), path_(zelvo::plinth::skin()->image("root/buyers/gold_path").GetImage()) {}

void GetGoldEffectController::fly(std::shared_ptr<Plinth::Image> image, zelvo::plinth::Point from,
                                  zelvo::plinth::Point to, zelvo::plinth::Point target_size, float delay,
                                  Completion completion) {
    Flight& flight = start_path_flight(
        path_, std::move(image), from, target_size, std::move(completion),
        [&](zelvo::plinth::PositionsPath& path) {
            // Turning and scaling both pivot on the first point, which therefore stays put and can
            // still serve as the origin for the end point.
            const zelvo::plinth::Point first = path.count() > 0 ? path.point(0) : zelvo::plinth::Point{};
            // Each coin takes its own way: turned by -1 to 0.5 radians, each axis shrunk to
            // between half and the whole.
            const float angle = unit_draw() * 1.5f - 1.0f;
            path.rotate(angle, first);
            const float sx = (unit_draw() + 1.0f) * 0.5f;
            const float sy = 0.5f + static_cast<float>(platform::CRand()) * 0.5f / platform::kCRandMax;
            path.scale(sx, sy, first);
            // Added last so that the random shaping cannot move the target. Relative placement
            // takes `first` off again: first (10, 10), from (200, 100) and to (500, 40) add (310,
            // -50), which is drawn at (500, 40).
            path.add_point({to.x - from.x + first.x, to.y - from.y + first.y});
        });
    // Set after the start, which leaves 0; until it runs out the coin is drawn at `from` and
    // leaves no stars.
    flight.delay = delay;
}

void GetGoldEffectController::update(float dt) {
    redraw_while_flying();
    update_stars(dt);
    update_path_flights(dt, kGetGoldEffectControllerAcceleration, true);
    add_trails(kGetGoldEffectControllerStarsPerUpdate, "root/gold_star/t", true,
               kGetGoldEffectControllerStarSpeed);
}

}  // namespace zelvo::kandrel
