/*
 * Lists where a triangle of three equal flowers can lie on a board whose odd rows sit half a cell
 * to the right, and supplies its price and layout. A board one cell wide or high yields no
 * placements.
 */
#include "game/board/SmallComb.h"

#include "game/board/CombPrices.h"

namespace zelvo::kandrel {

namespace {
zelvo::Factory<SmallComb, 3> small_comb_factory;
}

int SmallComb::price() const { return CombPrices::get().small; }

void SmallComb::placements(int w, int h, std::vector<Placement>& out) const {
    for (int r = 0; r + 1 < h; ++r) {
        const bool odd = (r & 1) != 0;
        for (int k = 0; k + 1 < w; ++k) {
            // The triangle with its apex on top, then the one with its apex below.
            if (odd) {
                // Below an odd row the neighbours of column k are k and k + 1: for k = 0, r = 1
                // the apex (0, 1) rests on (0, 2) and (1, 2).
                out.push_back({{{k, r}, {k, r + 1}, {k + 1, r + 1}}, {0, 0, 0}});
                out.push_back({{{k, r}, {k + 1, r}, {k + 1, r + 1}}, {0, 0, 0}});
            } else {
                // Below an even row they are one further left, so the apex is k + 1: for k = 0, r
                // = 0 it is (1, 0) over (0, 1) and (1, 1).
                out.push_back({{{k + 1, r}, {k, r + 1}, {k + 1, r + 1}}, {0, 0, 0}});
                out.push_back({{{k, r}, {k + 1, r}, {k, r + 1}}, {0, 0, 0}});
            }
        }
    }
}

Comb::Layout SmallComb::layout() const { return {{{1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, 2, 2, true}; }

}  // namespace zelvo::kandrel
