#pragma once
#include <cstdint>

namespace zelvo::kandrel {

// A cell's content: the flower kinds 0 .. 7, or one of the two non-flowers. Stored as int32.
enum CellType : int32_t {
    cell_empty = 9,
    cell_grass = 10,
};

// Kinds 0 .. kFlowerKinds - 1 are flowers; the skin numbers them from 1.
inline constexpr int32_t kFlowerKinds = 8;

enum CellState : int32_t {
    state_normal = 0,
    state_ill = 1,
    state_dead = 2,
};

enum CellOverlay : int32_t {
    overlay_none = 0,
    overlay_weed = 1,
    overlay_web = 2,
    overlay_ice = 3,
    overlay_butterfly = 4,
};

// Bits of a cell's flags; flags 0 means the position is not part of the board.
enum CellFlag : int32_t {
    cell_present = 1,
    cell_fairy_bound = 2,
    // Below the top row a new flower may appear here in place of a removed one.
    cell_arrival_point = 4,
    cell_ice = 8,
    cell_forced_empty = 16,
};

}  // namespace zelvo::kandrel
