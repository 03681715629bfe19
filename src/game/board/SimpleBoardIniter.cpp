/*
 * Sizes the grid from the level description, places one cell per flag word row by row, then runs
 * the ill and grass fills over the populated grid.
 */
#include "game/board/SimpleBoardIniter.h"

#include "game/board/CellGrid.h"
#include "game/descriptions/LevelDescription.h"

namespace zelvo::kandrel {

void SimpleBoardIniter::init(CellGrid& grid) {
    grid.resize(description_.board.width, description_.board.height);
    for (int32_t row = 0; row < grid.height(); ++row) {
        for (int32_t col = 0; col < grid.width(); ++col) {
            place_with_redraw(grid, col, row, flags_to_cell(flag_word(col, row)));
        }
    }
    ill_fill(grid);
    grass_fill(grid);
}

}  // namespace zelvo::kandrel
