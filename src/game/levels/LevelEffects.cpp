/*
 * Makes and drives the star bursts and flight pictures that several level kinds use. Landing
 * bursts come from one control that the caller keeps and can fire again and again, while the end
 * burst is created already exploding and is then advanced by run_end_burst until it is empty. The
 * callers own both controls; nothing is stored here between calls.
 */
#include "game/levels/LevelEffects.h"

#include "game/board/CellSkin.h"
#include "game/controls/StarExplosionControl.h"

namespace zelvo::kandrel {

namespace {

constexpr int kStarVariants = 4;
constexpr const char* kLandingStars = "root/main_menu/cursor_menu_star/t";
constexpr int kLandingCount = 10;
constexpr float kLandingSpeed = 100.0f;
constexpr float kLandingSpread = 0.1f;
constexpr float kLandingRadius = 400.0f;
constexpr const char* kEndStars = "root/explosion/t";
constexpr int kEndCount = 100;
constexpr float kEndSpeed = 300.0f;
constexpr float kEndSpread = 0.0f;
constexpr float kEndRadius = 800.0f;

}  // namespace

std::shared_ptr<Plinth::Image> unowned_image(Plinth::Image* image) {
    // The aliasing constructor shares ownership with an empty pointer, so no copy of the result
    // ever deletes the image.
    return std::shared_ptr<Plinth::Image>(std::shared_ptr<Plinth::Image>(), image);
}

zelvo::plinth::Point cell_on_screen(const CellSkin& skin, const CellIndex& cell) {
    const zelvo::plinth::Point at = skin.cell_position(cell.col, cell.row);
    // A board origin of {100, 50} and a cell at {30, 40} give {130, 90}.
    return {skin.board_origin().x + at.x, skin.board_origin().y + at.y};
}

std::unique_ptr<StarExplosionControl> make_landing_bursts(zelvo::plinth::Control& root) {
    return std::make_unique<StarExplosionControl>(root, kLandingStars, kStarVariants);
}

void burst_on_landing(StarExplosionControl* bursts, zelvo::plinth::Point at) {
    if (bursts) bursts->explode(at, kLandingCount, kLandingSpeed, kLandingSpread, kLandingRadius);
}

std::unique_ptr<StarExplosionControl> start_end_burst(zelvo::plinth::Control& root, zelvo::plinth::Point at) {
    auto burst = std::make_unique<StarExplosionControl>(root, kEndStars, kStarVariants);
    burst->explode(at, kEndCount, kEndSpeed, kEndSpread, kEndRadius);
    return burst;
}

bool run_end_burst(std::unique_ptr<StarExplosionControl>& burst, float dt) {
    if (!burst) return false;
    burst->update(dt);
    if (!burst->is_empty()) return true;
    // Clearing the caller's pointer makes later calls answer false at once.
    burst.reset();
    return false;
}

}  // namespace zelvo::kandrel
