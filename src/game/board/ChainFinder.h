#pragma once
#include <algorithm>
#include <set>

#include "game/board/CellIndex.h"
#include "game/board/Hex.h"

namespace zelvo::kandrel {

class CellGrid;
class CellViews;

// Chains compare element by element in row-major order, so one chain found from several
// start cells is kept once.
struct ChainLess {
    bool operator()(const CellSet& a, const CellSet& b) const {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), RowMajorLess());
    }
};
using ChainSet = std::set<CellSet, ChainLess>;

// Finds straight runs of three or more flowers of one kind through the cells it was given.
class ChainFinder {
public:
    explicit ChainFinder(const CellGrid& grid) : grid_(&grid) {}

    void insert(const CellIndex& cell) { check_.insert(cell); }
    bool empty() const { return check_.empty(); }
    const CellSet& cells() const { return check_; }

    // Replaces `result` with the chains through the cells to check and empties that set; with
    // views, a flower that is still animating ends a run. False, and `result` untouched, when
    // there was nothing to check.
    bool find_chains(ChainSet& result, const CellViews* views);

    // Joins chains that share a cell; answers whether any were joined.
    static bool merge_chains(ChainSet& chains);

private:
    // The run through `start` along the line of two opposite directions.
    void collect(const CellIndex& start, hex::Direction first, hex::Direction second, const CellViews* views,
                 CellSet& run) const;
    void walk(const CellIndex& start, hex::Direction direction, const CellViews* views, CellSet& run) const;

    const CellGrid* grid_;
    CellSet check_;
};

}  // namespace zelvo::kandrel
