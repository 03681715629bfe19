/*
 * Fills the grid row by row from the level's flags, after drawing one kind to set apart for the
 * fairy-bound cells. The ill and grass passes run last, over a grid that is already filled.
 */
#include "game/board/FairyBoardIniter.h"

#include "game/board/CellGenerator.h"
#include "game/board/CellGrid.h"
#include "game/descriptions/LevelDescription.h"

namespace zelvo::kandrel {

void FairyBoardIniter::init(CellGrid& grid) {
    grid.resize(description_.board.width, description_.board.height);
    const CellType fairy_kind = generator_.generate().type();
    for (int32_t row = 0; row < grid.height(); ++row) {
        for (int32_t col = 0; col < grid.width(); ++col) {
            const int32_t flags = flag_word(col, row);
            Cell cell = flags_to_cell(flags);
            if (cell.has_flag(cell_fairy_bound)) {
                cell.set_type(fairy_kind);
                cell.set_overlay(overlay_weed);
            } else {
                // Each redraw starts from the same flags; after 100 redraws the cell is placed
                // even if the kind still matches.
                for (int i = 0; i < kMaxFairyRedraws && cell.type() == fairy_kind; ++i)
                    cell = flags_to_cell(flags);
            }
            place_with_redraw(grid, col, row, cell);
        }
    }
    ill_fill(grid);
    grass_fill(grid);
}

}  // namespace zelvo::kandrel
