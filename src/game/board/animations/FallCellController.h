#pragma once
#include <functional>

#include "game/board/animations/BoardController.h"

namespace zelvo::kandrel {

// Moves the flower of one cell into the cell below in a quarter of a second.
class FallCellController : public BoardController {
public:
    using Completion = std::function<void(const CellIndex& from, const CellIndex& to)>;

    // Start and target are the two views' float positions now.
    FallCellController(CellViews& views, const CellIndex& from, const CellIndex& to,
                       zelvo::plinth::Control* control, Completion completion);
    void update(float dt) override;

private:
    CellIndex from_;
    CellIndex to_;
    Completion completion_;
    float start_x_, start_y_;
    float target_x_, target_y_;
    float progress_ = 0;
};

}  // namespace zelvo::kandrel
