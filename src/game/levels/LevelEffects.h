#pragma once
#include <memory>

#include "framework/plinth/Point.h"
#include "game/board/CellIndex.h"

namespace Plinth {
class Image;
}
namespace zelvo::plinth {
class Control;
}

namespace zelvo::kandrel {

class CellSkin;
class StarExplosionControl;

// The effects the goal-gathering level kinds share: pictures flying from the board to a HUD
// gauge, small bursts where they land and the big burst that ends the level.

// A skin picture for a flight; the skin keeps it alive, so the flight does not own it.
std::shared_ptr<Plinth::Image> unowned_image(Plinth::Image* image);

// Where a cell's top-left corner is on the screen.
zelvo::plinth::Point cell_on_screen(const CellSkin& skin, const CellIndex& cell);

// The little burst of stars at a gauge when something lands in it.
std::unique_ptr<StarExplosionControl> make_landing_bursts(zelvo::plinth::Control& root);
void burst_on_landing(StarExplosionControl* bursts, zelvo::plinth::Point at);

// The level's end: a big burst of stars at the point.
std::unique_ptr<StarExplosionControl> start_end_burst(zelvo::plinth::Control& root, zelvo::plinth::Point at);
// Advances the end burst; once its last star has gone it is deleted and the answer is false.
bool run_end_burst(std::unique_ptr<StarExplosionControl>& burst, float dt);

}  // namespace zelvo::kandrel
