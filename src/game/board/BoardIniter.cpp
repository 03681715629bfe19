/*
 * Turns a level's flag words into cells and scatters ill and grass cells over a grid. Placing a
 * cell redraws its type while it forms a chain with what the grid already holds. Both fills go
 * through one random picker, each with its own test and change. Neither picks what the other has
 * marked, so the fill run second takes its share of what is left.
 */
#include "game/board/BoardIniter.h"

#include <vector>

#include "game/board/CellGenerator.h"
#include "game/board/CellGrid.h"
#include "game/board/ChainFinder.h"
#include "game/descriptions/LevelDescription.h"
#include "platform/system/crand.h"

namespace zelvo::kandrel {

Cell BoardIniter::flags_to_cell(int32_t flags) {
    Cell cell = generator_.generate();
    cell.set_flags(flags);
    if (flags == 0 || (flags & cell_forced_empty) != 0) cell.set_type(cell_empty);
    if ((flags & cell_ice) != 0) cell.set_overlay(overlay_ice);
    return cell;
}

int32_t BoardIniter::flag_word(int32_t col, int32_t row) const {
    const BoardMap& board = description_.board;
    // Words lie row by row: on a board 8 wide, column 3 of row 2 is word 19. An index past the end
    // reads as 0, which becomes an empty cell.
    const size_t index =
        static_cast<size_t>(col) + static_cast<size_t>(row) * static_cast<size_t>(board.width);
    return index < board.cells.size() ? board.cells[index] : 0;
}

void BoardIniter::place_with_redraw(CellGrid& grid, int32_t col, int32_t row, const Cell& cell) {
    grid.set(col, row, cell);
    if (cell.flags() == 0 || cell.has_flag(cell_forced_empty)) return;
    // Only the type is redrawn; flags and overlay stay. The bound ends the loop even if the
    // generator keeps giving types that chain.
    for (int i = 0; i < kMaxRedraws; ++i) {
        ChainFinder finder(grid);
        finder.insert({col, row});
        ChainSet chains;
        if (!finder.find_chains(chains, nullptr)) return;
        grid.at(col, row).set_type(generator_.generate().type());
    }
}

void BoardIniter::pick(CellGrid& grid, const std::function<bool(const Cell&)>& candidate, float proportion,
                       const std::function<void(Cell&)>& change) {
    std::vector<int32_t> candidates;
    for (int32_t i = 0; i < grid.size(); ++i) {
        if (candidate(grid.at_index(i))) candidates.push_back(i);
    }
    // Rounds to the nearest count: 10 candidates at 0.25 give 2.5 + 0.5, so 3. Each pick leaves
    // the list, so no cell is changed twice.
    const int wanted = static_cast<int>(static_cast<float>(candidates.size()) * proportion + 0.5f);
    for (int picked = 0; picked < wanted && !candidates.empty(); ++picked) {
        const auto at = candidates.begin() + platform::CRand() % static_cast<int>(candidates.size());
        change(grid.at_index(*at));
        candidates.erase(at);
    }
}

void BoardIniter::ill_fill(CellGrid& grid) {
    for (int32_t i = 0; i < grid.size(); ++i) {
        Cell& cell = grid.at_index(i);
        // Cells left ill by an earlier fill are healed first, so filling again does not add to
        // them.
        if (cell.state() != state_ill) continue;
        cell.set_state(state_normal);
        cell.set_age(0);
    }
    const int32_t age = description_.turns_to_ill;
    pick(
        grid,
        [](const Cell& c) {
            return c.has_flag(cell_present) && c.overlay() == overlay_none && c.type() != cell_grass;
        },
        description_.ill,
        [age](Cell& c) {
            c.set_state(state_ill);
            c.set_age(age);
        });
}

void BoardIniter::grass_fill(CellGrid& grid) {
    if (description_.grass == 0) return;
    pick(
        grid,
        [](const Cell& c) {
            return c.has_flag(cell_present) && c.overlay() == overlay_none && c.state() == state_normal;
        },
        description_.grass, [](Cell& c) { c.set_type(cell_grass); });
}

}  // namespace zelvo::kandrel
