#include "game/board/LargeComb.h"

#include "game/board/CombPrices.h"

namespace zelvo::kandrel {

namespace {
zelvo::Factory<LargeComb, 3> large_comb_factory;
}

int LargeComb::price() const { return CombPrices::get().large; }

void LargeComb::placements(int w, int h, std::vector<Placement>& out) const {
    for (int r = 0; r + 2 < h; ++r) {
        // The rows above and below the centre reach one column less far left in an odd top row.
        const int s = (r & 1) != 0 ? -1 : 0;
        for (int c = 1; c + 1 < w; ++c) {
            // Clockwise from the upper left, then the centre.
            out.push_back({{{c + s, r},
                            {c + 1 + s, r},
                            {c + 1, r + 1},
                            {c + 1 + s, r + 2},
                            {c + s, r + 2},
                            {c - 1, r + 1},
                            {c, r + 1}},
                           {0, 1, 0, 1, 0, 1, 2}});
        }
    }
}

Comb::Layout LargeComb::layout() const {
    return {{{1, 0, 0}, {2, 0, 1}, {2, 1, 0}, {2, 2, 1}, {1, 2, 0}, {0, 1, 1}, {1, 1, 2}}, 2, 3, true};
}

}  // namespace zelvo::kandrel
