#pragma once
#include "game/board/CellIndex.h"
#include "game/board/animations/Controller.h"

namespace zelvo::plinth {
class Control;
}

namespace zelvo::kandrel {

class CellView;
class CellViews;

// A controller that animates cell views and asks the board control to redraw. The views and
// the control belong to the level's scene, which must stop the controllers before it goes.
class BoardController : public Controller {
protected:
    // The control may be null (a board that is not shown).
    BoardController(CellViews& views, zelvo::plinth::Control* control) : views_(views), control_(control) {}

    CellView& view(const CellIndex& cell) const;
    void redraw() const;

    CellViews& views_;
    zelvo::plinth::Control* control_;
};

}  // namespace zelvo::kandrel
