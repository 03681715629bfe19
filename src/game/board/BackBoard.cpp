/*
 * Paints the bed in two passes over the same cells. The first merges the border piece straight
 * into the target's pixels by alpha, and the second draws the centre piece on top through a
 * graphics context. Both passes get their corners from one shared walk over the grid, so a cell's
 * border and centre line up. Centres come last because a neighbour's border reaches into the cell.
 */
#include "game/board/BackBoard.h"

#include <string>

#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "game/board/CellGrid.h"
#include "game/board/CellSkin.h"
#include "platform/system/crand.h"

namespace zelvo::kandrel {

namespace {

// The random number modulo this gives a suffix from 0 to 3, used for both images, so border and
// centre belong to the same look.
constexpr int kLooks = 4;
// The border pieces reach this far beyond a cell's corner.
constexpr int kBorderMargin = 5;

// Puts `piece` into `target` with its corner at (x, y), keeping in each pixel the more opaque of
// the two; pixels outside the target are skipped.
void compose_max_alpha(Plinth::MemoryImage& target, Plinth::MemoryImage& piece, int x, int y) {
    const uint32_t* source = piece.GetPixels();
    uint32_t* dest = target.GetPixels();
    if (!source || !dest) return;
    for (int py = 0; py < piece.GetHeight(); ++py) {
        const int ty = y + py;
        if (ty < 0 || ty >= target.GetHeight()) continue;
        for (int px = 0; px < piece.GetWidth(); ++px) {
            const int tx = x + px;
            if (tx < 0 || tx >= target.GetWidth()) continue;
            const uint32_t pixel = source[py * piece.GetWidth() + px];
            uint32_t& under = dest[ty * target.GetWidth() + tx];
            // The top byte is the alpha. Over a pixel of alpha 0x40, one of 0x80 replaces it
            // whole, colour included, while one of 0x40 or less changes nothing, so a tie keeps
            // the earlier piece.
            if ((pixel >> 24) > (under >> 24)) under = pixel;
        }
    }
}

template <class Visit>
void for_each_board_cell(const CellGrid& grid, const CellSkin& skin, Visit visit) {
    const zelvo::plinth::Point origin = skin.board_origin();
    for (int32_t row = 0; row < grid.height(); ++row) {
        for (int32_t col = 0; col < grid.width(); ++col) {
            // Cells whose flags are 0 are holes in the board and get neither piece.
            if (!grid.contains(col, row) || grid.at(col, row).flags() == 0) continue;
            const zelvo::plinth::Point at = skin.cell_position(col, row);
            visit(origin.x + at.x - kBorderMargin, origin.y + at.y - kBorderMargin);
        }
    }
}

}  // namespace

void render_back_board(Plinth::MemoryImage& target, const CellGrid& grid, const CellSkin& skin) {
    const std::string look = std::to_string(platform::CRand() % kLooks);
    const zelvo::plinth::Skin& images = *zelvo::plinth::skin();
    const Plinth::SharedImageHandle border = images.image("root/border_and_shadow_" + look);
    const Plinth::SharedImageHandle centre = images.image("root/center_" + look);
    target.ClearPixels();
    if (Plinth::MemoryImage* piece = border.GetImage()) {
        for_each_board_cell(grid, skin, [&](int x, int y) { compose_max_alpha(target, *piece, x, y); });
        target.NotePixelsChanged();
    }
    Plinth::Graphics graphics(&target);
    for_each_board_cell(grid, skin, [&](int x, int y) { graphics.DrawImageAt(centre.GetImage(), x, y); });
}

}  // namespace zelvo::kandrel
