/*
 * Lists where the five-cell comb can lie on a board and how its picture is laid out.
 */
#include "game/board/PentaComb.h"

#include "game/board/CombPrices.h"

namespace zelvo::kandrel {

namespace {
zelvo::Factory<PentaComb, 3> penta_comb_factory;
}

int PentaComb::price() const { return CombPrices::get().penta; }

void PentaComb::placements(int w, int h, std::vector<Placement>& out) const {
    for (int r = 0; r + 2 < h; ++r) {
        // The centre touches all four others: for k = 0 it is (0, 1) below row 0, but (1, 2) below
        // row 1.
        const int centre_shift = (r & 1) != 0 ? 1 : 0;
        for (int k = 0; k + 1 < w; ++k) {
            out.push_back({{{k, r}, {k + 1, r}, {k + centre_shift, r + 1}, {k, r + 2}, {k + 1, r + 2}},
                           {0, 0, 1, 0, 0}});
        }
    }
}

Comb::Layout PentaComb::layout() const {
    return {{{0, 0, 0}, {1, 0, 0}, {0, 1, 1}, {0, 2, 0}, {1, 2, 0}}, 1, 4, false};
}

}  // namespace zelvo::kandrel
