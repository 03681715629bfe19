/*
 * Draws a small copy of a board from a flat list of cell values. Positions and picture sizes come
 * from the board's skin in full-size pixels, and draw() scales both by the ratio of this control's
 * size to the board's.
 */
#include "game/controls/PuzzleSampleControl.h"

#include "engine/graphics/Graphics.h"
#include "engine/graphics/Image.h"
#include "framework/plinth/ImageSize.h"
#include "game/board/CellSkin.h"
#include "game/descriptions/BoardMap.h"

namespace zelvo::kandrel {

namespace {

// Adding a half before truncating rounds to the nearest pixel: 90 at a scale of 0.25 is 22.5 and
// becomes 23.
int scaled(float scale, int length) { return static_cast<int>(scale * static_cast<float>(length) + 0.5f); }

}  // namespace

PuzzleSampleControl::PuzzleSampleControl(const std::string& skin_key, const BoardMap& puzzle_map,
                                         const CellSkin& skin)
    : Control(skin_key), puzzle_map_(puzzle_map), skin_(skin) {}

PuzzleSampleControl::~PuzzleSampleControl() = default;

void PuzzleSampleControl::draw(Plinth::Graphics& g) {
    const zelvo::plinth::Point board = skin_.board_size();
    // An empty board would make the scales below divide by zero.
    if (board.x <= 0 || board.y <= 0) return;
    const float sx = static_cast<float>(size().x) / static_cast<float>(board.x);
    const float sy = static_cast<float>(size().y) / static_cast<float>(board.y);
    size_t i = 0;
    for (int32_t row = 0; row < puzzle_map_.height; ++row) {
        // The index runs row by row and advances in the loop header, so cells skipped by continue
        // still count.
        for (int32_t col = 0; col < puzzle_map_.width; ++col, ++i) {
            // A map shorter than its sizes shows what it has.
            if (i >= puzzle_map_.cells.size()) return;
            const int32_t value = puzzle_map_.cells[i];
            // Values from 1 to kFlowerKinds name a flower, stored one above its zero-based kind;
            // other values leave the cell blank.
            if (value < 1 || value > kFlowerKinds) continue;
            Plinth::Image* flower = skin_.flower_image(value - 1, state_normal);
            if (!flower) continue;
            const zelvo::plinth::Point at = skin_.cell_position(col, row);
            const zelvo::plinth::Point size = zelvo::plinth::image_size(flower);
            g.DrawImageStretched(flower, scaled(sx, at.x), scaled(sy, at.y), scaled(sx, size.x),
                                 scaled(sy, size.y));
        }
    }
}

}  // namespace zelvo::kandrel
