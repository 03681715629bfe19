#pragma once
#include <functional>

#include "game/board/animations/BoardController.h"

namespace zelvo::kandrel {

// Takes a flower off the board: 0 fades it out, 1 holds it a moment unchanged, 2 at once.
class RemoveCellController : public BoardController {
public:
    enum Kind { fade = 0, hold = 1, at_once = 2 };
    using Completion = std::function<void(const CellIndex&)>;

    // Any other kind raises zelvo::Exception("Unknown remove type") at the first update.
    RemoveCellController(CellViews& views, const CellIndex& cell, int kind, zelvo::plinth::Control* control,
                         Completion completion);
    void update(float dt) override;

private:
    void complete();

    CellIndex cell_;
    int kind_;
    Completion completion_;
    float value_ = 1.0f;
};

}  // namespace zelvo::kandrel
