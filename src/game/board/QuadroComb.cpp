#include "game/board/QuadroComb.h"

#include "game/board/CombPrices.h"

namespace zelvo::kandrel {

namespace {
zelvo::Factory<QuadroComb, 3> quadro_comb_factory;
}

int QuadroComb::price() const { return CombPrices::get().quadro; }

void QuadroComb::placements(int w, int h, std::vector<Placement>& out) const {
    for (int r = 0; r + 2 < h; ++r) {
        const bool odd = (r & 1) != 0;
        // The two cells below the top one lie to its left and right in the shifted row.
        const int first = odd ? 0 : 1;
        const int last = odd ? w - 2 : w - 1;
        for (int c = first; c <= last; ++c) {
            const int left = odd ? c : c - 1;
            out.push_back({{{c, r}, {left, r + 1}, {left + 1, r + 1}, {c, r + 2}}, {0, 1, 1, 0}});
        }
    }
}

Comb::Layout QuadroComb::layout() const { return {{{1, 0, 0}, {0, 1, 1}, {1, 1, 1}, {1, 2, 0}}, 2, 3, true}; }

}  // namespace zelvo::kandrel
