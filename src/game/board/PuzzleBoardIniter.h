#pragma once
#include "game/board/BoardIniter.h"

namespace zelvo::kandrel {

// A plain board whose flowers are the puzzle picture's own, shuffled; positions the picture
// leaves out leave the board.
class PuzzleBoardIniter : public BoardIniter {
public:
    using BoardIniter::BoardIniter;
    void init(CellGrid& grid) override;
};

}  // namespace zelvo::kandrel
