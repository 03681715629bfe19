#pragma once
#include <memory>
#include <string>
#include <vector>

#include "framework/plinth/Point.h"
#include "game/board/CellIndex.h"

namespace Plinth {
class Graphics;
class Image;
}  // namespace Plinth

namespace zelvo::kandrel {

class BoardManager;
class BuzzToSelController;
class CellSkin;

// Three neighbouring cells a move turns. Type 1 has two cells on top and one below, type 0 one
// on top and two below. The centre is the point equally far from the three cells' picture centres,
// in the cursor's coordinates, board origin included.
struct SelectionTriangle {
    int type;
    CellIndex a, b, c;
    zelvo::plinth::Point centre;
};

// Follows the cursor to the triangle whose centre is nearest, highlights its cells and hands the
// board control the cells in the order of a turn.
class BoardSelection {
public:
    // Every triangle of the board; the shake of the cells left behind runs in the level's
    // controller list.
    BoardSelection(BoardManager& board, const CellSkin& skin);
    BoardSelection(const BoardSelection&) = delete;
    BoardSelection& operator=(const BoardSelection&) = delete;
    // Its shake goes with it.
    ~BoardSelection();

    const std::vector<SelectionTriangle>& triangles() const { return triangles_; }
    bool has_selection() const { return selected_ >= 0; }
    // The selected triangle's cells in the order the primary button turns them; false and an
    // empty list without a selection.
    bool selected_cells(CellList& out) const;
    // Answers whether the selection changed.
    bool track_cursor(zelvo::plinth::Point point);
    void clear();
    // Stops following the cursor for good.
    void disable();
    void set_mode(const std::string& name);
    void draw(Plinth::Graphics& graphics) const;

    Plinth::Image* selection_image() const { return selection_image_; }
    Plinth::Image* mode_image() const { return mode_image_; }
    zelvo::plinth::Point image_position() const { return image_position_; }

private:
    void build_triangles();
    int nearest(zelvo::plinth::Point point) const;
    bool all_present(const SelectionTriangle& triangle) const;
    void set_highlight(const SelectionTriangle& triangle, bool on);
    void clear_highlights();
    void refresh_images();

    BoardManager& board_;
    const CellSkin& skin_;
    std::shared_ptr<BuzzToSelController> shakes_;
    std::vector<SelectionTriangle> triangles_;
    int selected_ = -1;
    bool enabled_ = true;
    Plinth::Image* selection_image_ = nullptr;
    Plinth::Image* mode_image_ = nullptr;
    zelvo::plinth::Point image_position_;
    std::string mode_;
};

}  // namespace zelvo::kandrel
