/*
 * Looks for runs of one kind along the three lines of the hex board, starting from cells handed in
 * through insert(). find_chains() uses up those cells whether or not they yield a chain, so a
 * later search needs new ones. merge_chains() works on the result alone and turns crossing runs
 * into single larger sets.
 */
#include "game/board/ChainFinder.h"

#include <vector>

#include "game/board/CellGrid.h"
#include "game/board/CellViews.h"

namespace zelvo::kandrel {

namespace {
constexpr size_t kMinChain = 3;

bool share_cell(const CellSet& a, const CellSet& b) {
    for (const CellIndex& cell : b) {
        if (a.count(cell) != 0) return true;
    }
    return false;
}
}  // namespace

void ChainFinder::walk(const CellIndex& start, hex::Direction direction, const CellViews* views,
                       CellSet& run) const {
    const CellType kind = grid_->at(start).type();
    for (CellIndex at = hex::neighbour(start, direction); grid_->contains(at);
         at = hex::neighbour(at, direction)) {
        if (views && views->at(at).is_busy()) return;
        const Cell& cell = views ? views->at(at).cell() : grid_->at(at);
        // Grass would match a grass start by kind, so it needs its own test; ill flowers pass and
        // chain like normal ones.
        if (cell.type() != kind || cell.state() == state_dead || cell.type() == cell_grass) return;
        run.insert(at);
    }
}

void ChainFinder::collect(const CellIndex& start, hex::Direction first, hex::Direction second,
                          const CellViews* views, CellSet& run) const {
    run.clear();
    // A dead start leaves the run empty, which is below kMinChain.
    if (grid_->at(start).state() == state_dead) return;
    walk(start, first, views, run);
    run.insert(start);
    walk(start, second, views, run);
}

bool ChainFinder::find_chains(ChainSet& result, const CellViews* views) {
    if (check_.empty()) return false;
    result.clear();
    // The row, the "\" diagonal and the "/" diagonal.
    static constexpr hex::Direction kLines[3][2] = {
        {hex::left, hex::right}, {hex::up_left, hex::down_right}, {hex::up_right, hex::down_left}};
    CellSet run;
    for (const CellIndex& start : check_) {
        for (const auto& line : kLines) {
            collect(start, line[0], line[1], views, run);
            // When all three cells of a run wait in check_, the same set is found three times and
            // kept once.
            if (run.size() >= kMinChain) result.insert(run);
        }
    }
    check_.clear();
    return !result.empty();
}

bool ChainFinder::merge_chains(ChainSet& chains) {
    std::vector<CellSet> merged(chains.begin(), chains.end());
    bool any = false;
    for (size_t j = 0; j < merged.size();) {
        bool joined = false;
        for (size_t k = 0; k < merged.size(); ++k) {
            if (k == j || !share_cell(merged[j], merged[k])) continue;
            merged[j].insert(merged[k].begin(), merged[k].end());
            // Erasing shifts the later indices, possibly that of j itself, so this scan ends here.
            // With {a,b,c}, {e,f,g} and {c,d,e}, the first takes in the third, and on the restart
            // it shares e with the second.
            merged.erase(merged.begin() + static_cast<std::ptrdiff_t>(k));
            joined = true;
            break;
        }
        if (joined) {
            any = true;
            j = 0;  // a grown chain may now touch one it was checked against before
        } else {
            ++j;
        }
    }
    if (!any) return false;
    chains.clear();
    chains.insert(merged.begin(), merged.end());
    return true;
}

}  // namespace zelvo::kandrel
