/*
 * Builds the sprites of a board and draws them in the order of their cells' serials. The vector
 * keeps the row-major layout from which at() computes its index, so drawing sorts a separate list
 * of pointers. Positions with flags 0 get a view too, which keeps the indices aligned.
 */
#include "game/board/CellViews.h"

#include <algorithm>
#include <stdexcept>

#include "engine/graphics/Graphics.h"
#include "game/board/CellGrid.h"
#include "game/board/CellSkin.h"

namespace zelvo::kandrel {

CellViews::CellViews(CellGrid& grid, const CellSkin* skin) : grid_(&grid), skin_(skin) {
    views_.reserve(static_cast<size_t>(grid.size()));
    for (int32_t row = 0; row < grid.height(); ++row) {
        for (int32_t col = 0; col < grid.width(); ++col) {
            if (!grid.contains(col, row)) continue;
            auto view = std::make_shared<CellView>(grid, col + row * grid.width(), skin);
            if (skin) {
                const zelvo::plinth::Point at = skin->cell_position(col, row);
                view->set_position(at);
            }
            // Nothing here releases this hold; it is what ends chain walks and fails comb matches
            // at such a position.
            if (view->cell().flags() == 0) view->hold();
            views_.push_back(std::move(view));
        }
    }
}

CellView& CellViews::at(int32_t col, int32_t row) const {
    if (!grid_->contains(col, row)) throw std::out_of_range("vector");
    // On a grid 8 wide, column 3 of row 2 is view 19.
    const size_t index =
        static_cast<size_t>(col) + static_cast<size_t>(row) * static_cast<size_t>(grid_->width());
    if (index >= views_.size()) throw std::out_of_range("vector");
    return *views_[index];
}

void CellViews::draw(Plinth::Graphics& graphics) const {
    std::vector<const CellView*> order;
    order.reserve(views_.size());
    for (const auto& view : views_) order.push_back(view.get());
    // Being stable, the sort leaves equal serials in row-major order.
    std::stable_sort(order.begin(), order.end(), [](const CellView* a, const CellView* b) {
        return a->cell().serial() < b->cell().serial();
    });
    for (const CellView* view : order) {
        view->draw(graphics);
        if (!view->cell().highlighted() || !skin_) continue;
        // Drawn inside the loop, so a flower with a higher serial can cover it.
        if (Plinth::Image* highlight = skin_->highlight_image(view->cell())) {
            graphics.DrawImageAt(highlight, view->x(), view->y());
        }
    }
}

}  // namespace zelvo::kandrel
