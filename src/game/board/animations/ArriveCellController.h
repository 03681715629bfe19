#pragma once
#include <functional>

#include "game/board/animations/BoardController.h"

namespace zelvo::kandrel {

// A new flower grows from nothing a little past its full size; the completion sets it back.
class ArriveCellController : public BoardController {
public:
    using Completion = std::function<void(const CellIndex&)>;

    ArriveCellController(CellViews& views, const CellIndex& cell, zelvo::plinth::Control* control,
                         Completion completion);
    void update(float dt) override;

private:
    CellIndex cell_;
    Completion completion_;
};

}  // namespace zelvo::kandrel
