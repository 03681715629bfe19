/*
 * Paints the board's background into an off-screen image once, at construction, and copies that
 * image on every draw, so later changes to the grid do not show.
 */
#include "game/controls/BackBoardControl.h"

#include "engine/graphics/Graphics.h"
#include "game/board/BackBoard.h"

namespace zelvo::kandrel {

BackBoardControl::BackBoardControl(const CellGrid& cells, const CellSkin& skin,
                                   const std::string& skin_prefix)
    : Control(skin_prefix) {
    image_.Allocate(size().x, size().y);
    render_back_board(image_, cells, skin);
}

BackBoardControl::~BackBoardControl() = default;

void BackBoardControl::draw(Plinth::Graphics& g) { g.DrawImageAt(&image_, 0, 0); }

}  // namespace zelvo::kandrel
