#pragma once
#include <memory>

#include "game/board/CellIndex.h"

namespace zelvo::kandrel {

class BoardManager;
class Comb;

// What happens on the board; every operation does nothing unless a listener overrides it.
class GameEventsListener {
public:
    virtual ~GameEventsListener() = default;
    virtual void on_cell_rotated(BoardManager&, const CellIndex&) {}
    virtual void on_chain(BoardManager&, const CellSet&) {}
    virtual void on_cell_removed(BoardManager&, const CellIndex&) {}
    virtual void on_cell_died(BoardManager&, const CellIndex&) {}
    virtual void on_comb(BoardManager&, const std::shared_ptr<Comb>&, const CellList&) {}
    virtual void on_butterfly_placed(BoardManager&, const CellIndex&) {}
};

}  // namespace zelvo::kandrel
