/*
 * Builds a plain board first, then replaces its flowers with the puzzle's values drawn in random
 * order. A value of 0 clears the position, and a value v above 0 stands for kind v - 1.
 */
#include "game/board/PuzzleBoardIniter.h"

#include <vector>

#include "game/board/CellGrid.h"
#include "game/board/SimpleBoardIniter.h"
#include "game/descriptions/LevelDescription.h"
#include "platform/system/crand.h"

namespace zelvo::kandrel {

namespace {
// Takes values out of the pool at random until one names a flower (value - 1); empty when the
// pool runs out.
CellType draw_from(std::vector<int32_t>& pool) {
    while (!pool.empty()) {
        const auto at = pool.begin() + platform::CRand() % static_cast<int>(pool.size());
        const int32_t value = *at;
        // Erasing makes each value usable once, so the picture's number of flowers of each kind is
        // kept: {0, 3, 1} leaves kinds 2 and 0 in either order.
        pool.erase(at);
        if (value > 0) return static_cast<CellType>(value - 1);
    }
    return cell_empty;
}
}  // namespace

void PuzzleBoardIniter::init(CellGrid& grid) {
    SimpleBoardIniter(description_, generator_).init(grid);
    const std::vector<int32_t>& values = description_.puzzle_map.cells;
    // A picture of another size than the board leaves the plain board as it is.
    if (values.size() != description_.board.cells.size()) return;
    std::vector<int32_t> pool = values;
    for (size_t i = 0; i < values.size() && i < static_cast<size_t>(grid.size()); ++i) {
        Cell& cell = grid.at_index(static_cast<int32_t>(i));
        if (values[i] == 0) {
            cell.set_flags(0);
            cell.set_type(cell_empty);
        } else {
            cell.set_type(draw_from(pool));
        }
    }
}

}  // namespace zelvo::kandrel
