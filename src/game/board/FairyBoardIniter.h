#pragma once
#include "game/board/BoardIniter.h"

namespace zelvo::kandrel {

// One kind is the fairy's: it grows, under weed, only on the fairy-bound cells.
class FairyBoardIniter : public BoardIniter {
public:
    using BoardIniter::BoardIniter;
    void init(CellGrid& grid) override;

    // How often a plain cell is drawn again while it has the fairy's kind; a generator with
    // one kind only would otherwise never end.
    static constexpr int kMaxFairyRedraws = 100;
};

}  // namespace zelvo::kandrel
