#pragma once
#include "game/board/BoardIniter.h"

namespace zelvo::kandrel {

// Plain boards; the first stage of the other initialisers.
class SimpleBoardIniter : public BoardIniter {
public:
    using BoardIniter::BoardIniter;
    void init(CellGrid& grid) override;
};

}  // namespace zelvo::kandrel
