#pragma once
// A small solver over the board as the player sees it: every triangle the cursor can select is
// tried in both turning directions on a copy of the cells, and the moves that make a chain are
// scored by what the level asks for.
#include <map>
#include <optional>
#include <vector>

#include "framework/plinth/Point.h"
#include "game/board/BoardSelection.h"
#include "game/board/CellGrid.h"

namespace zelvo::kandrel {
class CombsManager;
}

namespace kandrel::test {

struct BoardMove {
    // Where the cursor selects the triangle, in window coordinates.
    zelvo::plinth::Point at;
    // The right button turns the other way.
    bool secondary = false;
    int score = 0;
};

class MoveFinder {
public:
    MoveFinder(const zelvo::kandrel::CellGrid& cells,
               const std::vector<zelvo::kandrel::SelectionTriangle>& triangles)
        : cells_(cells), triangles_(triangles) {}

    // The best move that makes a chain: flowers of kinds still wanted count most, weed beside the
    // chain and webbed or fairy-bound flowers in it next, any flower least. None when no move makes a chain.
    std::optional<BoardMove> best_chain(const std::map<int, int>& still_wanted) const;
    // A move that makes no chain in either direction, for a player who is only ageing flowers;
    // the same triangle every time while it stays so.
    std::optional<BoardMove> idle_move() const;
    // The flowers of each kind in the chains the move makes.
    std::map<int, int> chained_kinds(const BoardMove& move) const;
    // A move after which an ordered bouquet stands on the board. None when no move makes one.
    std::optional<BoardMove> bouquet_move(const zelvo::kandrel::CombsManager& combs) const;
    // The first move of a shortest way to the picture (a wanted kind + 1 for each cell, row by
    // row; absent cells count for nothing). None when the board shows it or no way is found.
    std::optional<BoardMove> puzzle_step(const std::vector<int32_t>& picture) const;

private:
    bool may_turn(const zelvo::kandrel::SelectionTriangle& triangle) const;
    // The cells after the turn; the primary button moves a to b, b to c and c to a.
    zelvo::kandrel::CellGrid turned(const zelvo::kandrel::SelectionTriangle& triangle, bool secondary) const {
        return turned(cells_, triangle, secondary);
    }
    static zelvo::kandrel::CellGrid turned(const zelvo::kandrel::CellGrid& cells,
                                           const zelvo::kandrel::SelectionTriangle& triangle, bool secondary);
    // The chains through the turned cells.
    std::vector<zelvo::kandrel::CellSet> chains(const zelvo::kandrel::SelectionTriangle& triangle,
                                                bool secondary) const;
    int weed_beside(const zelvo::kandrel::CellSet& chain) const;
    // The webbed and fairy-bound flowers among the chain's cells (as they lie before the turn).
    int freed_in(const zelvo::kandrel::CellSet& chain) const;
    const zelvo::kandrel::SelectionTriangle* triangle_at(zelvo::plinth::Point at) const;

    const zelvo::kandrel::CellGrid& cells_;
    const std::vector<zelvo::kandrel::SelectionTriangle>& triangles_;
};

}  // namespace kandrel::test
