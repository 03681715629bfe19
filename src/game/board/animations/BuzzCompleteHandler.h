#pragma once
#include "game/board/CellIndex.h"

namespace zelvo::kandrel {

class BoardManager;

// Told when one cell's shake of a whole-board buzz has ended.
class BuzzCompleteHandler {
public:
    virtual ~BuzzCompleteHandler() = default;
    virtual void on_complete(BoardManager& board, const CellIndex& cell) = 0;
};

}  // namespace zelvo::kandrel
