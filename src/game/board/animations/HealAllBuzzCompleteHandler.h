#pragma once
#include "game/board/animations/BuzzCompleteHandler.h"

namespace zelvo::kandrel {

// Makes every ill or dead flower well again and starts every age over; each revived flower
// leaves the level's dead count.
class HealAllBuzzCompleteHandler : public BuzzCompleteHandler {
public:
    void on_complete(BoardManager& board, const CellIndex& cell) override;
};

}  // namespace zelvo::kandrel
