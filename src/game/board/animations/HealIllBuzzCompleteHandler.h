#pragma once
#include "game/board/animations/BuzzCompleteHandler.h"

namespace zelvo::kandrel {

// Makes an ill flower well again; every living flower's age starts over; the dead stay dead.
class HealIllBuzzCompleteHandler : public BuzzCompleteHandler {
public:
    void on_complete(BoardManager& board, const CellIndex& cell) override;
};

}  // namespace zelvo::kandrel
