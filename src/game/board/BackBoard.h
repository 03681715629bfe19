#pragma once

namespace Plinth {
class MemoryImage;
}

namespace zelvo::kandrel {

class CellGrid;
class CellSkin;

// Draws the board's bed into the target: one of four looks chosen at random, a border with its
// shadow around every cell of the board (overlapping borders keep the more opaque pixel, so
// shadows never double), then the centre piece over every cell. The target is cleared first;
// what falls outside it is left out.
void render_back_board(Plinth::MemoryImage& target, const CellGrid& grid, const CellSkin& skin);

}  // namespace zelvo::kandrel
