#pragma once
#include <cstdint>
#include <vector>

#include "framework/plinth/Point.h"

namespace zelvo::kandrel {

// A board shape (cell flags) or a puzzle picture (flower kind + 1, 0 for none), row-major.
struct BoardMap {
    int32_t width = 0;
    int32_t height = 0;
    // Where the board lies on the screen, and how large it is there.
    zelvo::plinth::Point position;
    zelvo::plinth::Point dimensions;
    std::vector<int32_t> cells;
};

}  // namespace zelvo::kandrel
