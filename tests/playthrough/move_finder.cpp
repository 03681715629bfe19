/*
 * Plans moves without touching the game: each candidate turn is applied to a copy of the grid, and
 * the game's own ChainFinder or combs judge the result. The choosing methods serve different aims,
 * but each passes over triangles that may_turn refuses. The caller makes the returned move by
 * clicking its point, and chained_kinds replays the same turn on a copy to count what it chains. A
 * finder answers for the board it was built from, so PlayLevel builds a new one for each move.
 */
#include "move_finder.h"

#include <deque>
#include <list>
#include <map>
#include <string>

#include "game/board/CellType.h"
#include "game/board/CellViews.h"
#include "game/board/ChainFinder.h"
#include "game/board/Comb.h"
#include "game/board/CombsManager.h"
#include "game/board/Hex.h"

namespace kandrel::test {

using zelvo::kandrel::CellGrid;
using zelvo::kandrel::CellIndex;
using zelvo::kandrel::CellSet;
using zelvo::kandrel::SelectionTriangle;

namespace {

// Enough for the puzzle pictures' arrangements of a few kinds.
constexpr size_t kPuzzleStates = 300000;

// The cells' kinds row by row, the key of an arrangement.
std::string KindsOf(const CellGrid& grid) {
    // Only the kinds go into the key, so two grids that differ just in overlays or flags count as
    // the same arrangement.
    std::string kinds;
    for (int row = 0; row < grid.height(); ++row)
        for (int col = 0; col < grid.width(); ++col)
            kinds.push_back(static_cast<char>(grid.at(col, row).type()));
    return kinds;
}

// The picture lists its cells row by row with kinds counted from 1, so an entry of 3 asks for type
// 2. Cells without flags are not compared but still use up an entry, which keeps the index in
// step. A picture too short for a cell that is compared does not match.
bool ShowsPicture(const CellGrid& grid, const std::vector<int32_t>& picture) {
    size_t i = 0;
    for (int row = 0; row < grid.height(); ++row)
        for (int col = 0; col < grid.width(); ++col, ++i) {
            const zelvo::kandrel::Cell& cell = grid.at(col, row);
            if (cell.flags() != 0 && (i >= picture.size() || cell.type() != picture[i] - 1)) return false;
        }
    return true;
}

// A flower of a kind the level still wants is worth this many of any other flower.
constexpr int kWantedWeight = 10;
// Counted per weed cell, so a chain of 3 unwanted flowers beside two weeds scores 3 + 40 = 43 and
// beats a plain chain of 4 wanted ones at 40.
constexpr int kWeedWeight = 20;
// A webbed or fairy-bound flower in a chain is freed by it.
constexpr int kFreedWeight = 20;

bool is_flower(int32_t type) { return type >= 0 && type < zelvo::kandrel::kFlowerKinds; }

}  // namespace

// All three cells must be in play, filled and free of weed and ice. A web does not stop a turn.
// The cells are looked up without a bounds check, so the triangles must belong to this grid.
bool MoveFinder::may_turn(const SelectionTriangle& triangle) const {
    for (const CellIndex& at : {triangle.a, triangle.b, triangle.c}) {
        const zelvo::kandrel::Cell& cell = cells_.at(at);
        if (cell.flags() == 0 || cell.type() == zelvo::kandrel::cell_empty) return false;
        if (cell.overlay() == zelvo::kandrel::overlay_weed || cell.overlay() == zelvo::kandrel::overlay_ice)
            return false;
    }
    return true;
}

// Moves whole cells, overlay and flags included, one place along the order: the first goes to the
// second, the second to the third and the third to the first. For a, b, c holding 1, 2, 3 the
// primary turn gives 3, 1, 2.
CellGrid MoveFinder::turned(const CellGrid& cells, const SelectionTriangle& triangle, bool secondary) {
    CellGrid grid = cells;
    std::vector<CellIndex> order = {triangle.a, triangle.b, triangle.c};
    // The board's own order for a triangle with one cell on top.
    if (triangle.type == 0) order = {triangle.a, triangle.c, triangle.b};
    // Reversing the order makes the same shift run the other way round: 1, 2, 3 becomes 2, 3, 1.
    if (secondary) order = {order[2], order[1], order[0]};
    // Saved first, because the next line overwrites this cell.
    const zelvo::kandrel::Cell last = grid.at(order[2]);
    grid.at(order[2]) = grid.at(order[1]);
    grid.at(order[1]) = grid.at(order[0]);
    grid.at(order[0]) = last;
    return grid;
}

std::vector<CellSet> MoveFinder::chains(const SelectionTriangle& triangle, bool secondary) const {
    const CellGrid grid = turned(triangle, secondary);
    zelvo::kandrel::ChainFinder finder(grid);
    // Only the three turned cells are given to the finder as starting points, since the rest of
    // the board has not changed.
    for (const CellIndex& at : {triangle.a, triangle.b, triangle.c}) finder.insert(at);
    zelvo::kandrel::ChainSet found;
    std::vector<CellSet> flower_chains;
    if (!finder.find_chains(found, nullptr)) return flower_chains;
    // The first cell's type stands for the whole chain. Chains of anything but flowers are
    // dropped, so callers can use the type as a flower kind.
    for (const CellSet& chain : found)
        if (is_flower(grid.at(*chain.begin()).type())) flower_chains.push_back(chain);
    return flower_chains;
}

// The set counts a weed once even when it touches several cells of the chain. Reading the board
// from before the turn is enough, because may_turn refuses weeded cells and so a turn cannot move
// a weed.
int MoveFinder::weed_beside(const CellSet& chain) const {
    CellSet weed;
    for (const CellIndex& at : chain) {
        for (int d = zelvo::kandrel::hex::left; d <= zelvo::kandrel::hex::down_right; ++d) {
            const CellIndex next =
                zelvo::kandrel::hex::neighbour(at, static_cast<zelvo::kandrel::hex::Direction>(d));
            if (cells_.contains(next) && cells_.at(next).overlay() == zelvo::kandrel::overlay_weed)
                weed.insert(next);
        }
    }
    return static_cast<int>(weed.size());
}

int MoveFinder::freed_in(const CellSet& chain) const {
    int freed = 0;
    for (const CellIndex& at : chain) {
        const zelvo::kandrel::Cell& cell = cells_.at(at);
        if (cell.overlay() == zelvo::kandrel::overlay_web ||
            (cell.flags() & zelvo::kandrel::cell_fairy_bound))
            ++freed;
    }
    return freed;
}

// Adds up the scores of all the chains one turn makes and keeps the highest total. A chain of 3
// wanted flowers beside one weed gives 30 + 20 = 50, while 5 unwanted ones alone give 5. Kinds
// missing from the map, or with nothing left to gather, count as unwanted.
std::optional<BoardMove> MoveFinder::best_chain(const std::map<int, int>& still_wanted) const {
    std::optional<BoardMove> best;
    for (const SelectionTriangle& triangle : triangles_) {
        if (!may_turn(triangle)) continue;
        for (bool secondary : {false, true}) {
            const CellGrid grid = turned(triangle, secondary);
            int score = 0;
            for (const CellSet& chain : chains(triangle, secondary)) {
                const int kind = grid.at(*chain.begin()).type();
                const auto wanted = still_wanted.find(kind);
                const bool wants = wanted != still_wanted.end() && wanted->second > 0;
                score += static_cast<int>(chain.size()) * (wants ? kWantedWeight : 1);
                score += kWeedWeight * weed_beside(chain) + kFreedWeight * freed_in(chain);
            }
            // The strict comparison keeps the earliest of equal moves, so the choice depends only
            // on the order of the triangles and is repeatable.
            if (score > 0 && (!best || score > best->score))
                best = BoardMove{triangle.centre, secondary, score};
        }
    }
    return best;
}

std::optional<BoardMove> MoveFinder::idle_move() const {
    for (const SelectionTriangle& triangle : triangles_) {
        if (!may_turn(triangle)) continue;
        // Neither direction, nor the second turn of either, may make a chain.
        if (chains(triangle, false).empty() && chains(triangle, true).empty())
            return BoardMove{triangle.centre, false, 0};
    }
    return std::nullopt;
}

// Takes the first turn after which any comb finds a match, without weighing one bouquet against
// another, so the score of 1 only marks a move as found.
std::optional<BoardMove> MoveFinder::bouquet_move(const zelvo::kandrel::CombsManager& combs) const {
    for (const SelectionTriangle& triangle : triangles_) {
        if (!may_turn(triangle)) continue;
        for (bool secondary : {false, true}) {
            CellGrid grid = turned(triangle, secondary);
            const zelvo::kandrel::CellViews views(grid, nullptr);
            for (const auto& comb : combs.combs()) {
                std::list<zelvo::kandrel::CellList> found;
                comb->find_matches(views, found);
                if (!found.empty()) return BoardMove{triangle.centre, secondary, 1};
            }
        }
    }
    return std::nullopt;
}

// Gives the first move of a shortest way to the picture, and the caller plans again from the new
// board after making it. Nothing is returned when the picture is already shown, cannot be reached,
// or is not found before the state limit.
std::optional<BoardMove> MoveFinder::puzzle_step(const std::vector<int32_t>& picture) const {
    if (ShowsPicture(cells_, picture)) return std::nullopt;
    // Breadth first over arrangements, each remembering the first move of its way.
    std::map<std::string, std::optional<BoardMove>> seen{{KindsOf(cells_), std::nullopt}};
    std::deque<CellGrid> queue{cells_};
    // The limit is tested once per arrangement taken from the queue, so the map can grow slightly
    // past it.
    while (!queue.empty() && seen.size() < kPuzzleStates) {
        const CellGrid grid = std::move(queue.front());
        queue.pop_front();
        const std::optional<BoardMove> first = seen.at(KindsOf(grid));
        const MoveFinder here(grid, triangles_);
        for (const SelectionTriangle& triangle : triangles_) {
            if (!here.may_turn(triangle)) continue;
            for (bool secondary : {false, true}) {
                CellGrid next = turned(grid, triangle, secondary);
                // A new arrangement inherits the first move of the one it came from. Only
                // neighbours of the starting board inherit none, and they record their own move
                // just below. An arrangement seen before was reached in no more turns, so it is
                // skipped.
                const auto [it, fresh] = seen.emplace(KindsOf(next), first);
                if (!fresh) continue;
                if (!it->second) it->second = BoardMove{triangle.centre, secondary, 1};
                if (ShowsPicture(next, picture)) return it->second;
                queue.push_back(std::move(next));
            }
        }
    }
    return std::nullopt;
}

// Matches the centre exactly, so it finds only points taken from this finder's own triangles, as
// the moves it returns are.
const SelectionTriangle* MoveFinder::triangle_at(zelvo::plinth::Point at) const {
    for (const SelectionTriangle& triangle : triangles_)
        if (triangle.centre.x == at.x && triangle.centre.y == at.y) return &triangle;
    return nullptr;
}

// Counts flowers rather than chains: a turn that makes chains of 3 and 4 of one kind adds 7 to it.
// Chains that form later, as the board refills, are not included. A move at an unknown point gives
// an empty map.
std::map<int, int> MoveFinder::chained_kinds(const BoardMove& move) const {
    std::map<int, int> kinds;
    const SelectionTriangle* triangle = triangle_at(move.at);
    if (!triangle) return kinds;
    const CellGrid grid = turned(*triangle, move.secondary);
    for (const CellSet& chain : chains(*triangle, move.secondary))
        kinds[grid.at(*chain.begin()).type()] += static_cast<int>(chain.size());
    return kinds;
}

}  // namespace kandrel::test
