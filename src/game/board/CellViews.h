#pragma once
#include <memory>
#include <vector>

#include "game/board/CellIndex.h"
#include "game/board/CellView.h"

namespace zelvo::kandrel {

// The views of one board, one per position, row-major like the grid.
class CellViews {
public:
    // Views over every cell of the grid, placed at their cells; the view of a position outside
    // the board is held once, so it stays busy for the life of the board. The grid and the skin
    // (which may be null) must outlive the views.
    CellViews(CellGrid& grid, const CellSkin* skin);

    CellGrid& grid() const { return *grid_; }
    const CellSkin* skin() const { return skin_; }
    // A position outside the board raises std::out_of_range("vector").
    CellView& at(int32_t col, int32_t row) const;
    CellView& at(const CellIndex& at) const { return this->at(at.col, at.row); }
    size_t size() const { return views_.size(); }

    // Every view in ascending serial order of its cell, and the highlight of each highlighted
    // cell right after its flower.
    void draw(Plinth::Graphics& graphics) const;

private:
    CellGrid* grid_;
    const CellSkin* skin_;
    std::vector<std::shared_ptr<CellView>> views_;
};

}  // namespace zelvo::kandrel
