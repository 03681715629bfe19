#include "game/board/OverlayBoardIniter.h"

#include "game/board/CellGrid.h"
#include "game/descriptions/LevelDescription.h"

namespace zelvo::kandrel {

void OverlayBoardIniter::init(CellGrid& grid) {
    SimpleBoardIniter(description_, generator_).init(grid);
    const int32_t overlay = overlay_;
    // An iced cell may be picked: the new overlay replaces the ice.
    pick(
        grid, [](const Cell& c) { return c.has_flag(cell_present) && c.type() != cell_grass; },
        description_.percent, [overlay](Cell& c) { c.set_overlay(overlay); });
    ill_fill(grid);
}

}  // namespace zelvo::kandrel
