#pragma once
#include "game/board/CellIndex.h"

// The board's hexagonal neighbourhood: odd rows are shifted right by half a cell.
namespace zelvo::kandrel::hex {

enum Direction { left, right, up_left, up_right, down_left, down_right };

inline bool odd_row(int32_t row) { return (row & 1) != 0; }

// The neighbour in a direction; it may lie outside the board.
inline CellIndex neighbour(const CellIndex& at, Direction direction) {
    const int32_t c = at.col;
    const int32_t r = at.row;
    const int32_t shift = odd_row(r) ? 1 : 0;  // odd rows reach one column further right
    switch (direction) {
        case left: return {c - 1, r};
        case right: return {c + 1, r};
        case up_left: return {c - 1 + shift, r - 1};
        case up_right: return {c + shift, r - 1};
        case down_left: return {c - 1 + shift, r + 1};
        case down_right: return {c + shift, r + 1};
    }
    return at;
}

// The upper neighbour a flower falls from when the one straight above, (c, r - 1), cannot give.
inline CellIndex other_upper(const CellIndex& at) {
    return {odd_row(at.row) ? at.col + 1 : at.col - 1, at.row - 1};
}

}  // namespace zelvo::kandrel::hex
