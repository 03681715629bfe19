#pragma once
#include <functional>
#include <vector>

#include "game/board/animations/BoardController.h"

namespace zelvo::kandrel {

// The turn of a move: each flower travels to the next cell of the list, the last one to the
// first, in a seventh of a second.
class SwapCellController : public BoardController {
public:
    using Completion = std::function<void(const CellList&)>;

    SwapCellController(CellViews& views, const CellList& cells, zelvo::plinth::Control* control,
                       Completion completion);
    void update(float dt) override;

private:
    struct Segment {
        CellView* view;
        float start_x, start_y;
        float offset_x, offset_y;
        float progress;
    };

    CellList cells_;
    Completion completion_;
    std::vector<Segment> segments_;
};

}  // namespace zelvo::kandrel
