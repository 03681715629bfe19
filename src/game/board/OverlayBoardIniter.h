#pragma once
#include "game/board/SimpleBoardIniter.h"

namespace zelvo::kandrel {

// A plain board with a share of its cells covered by one overlay; ill flowers are chosen again
// among the uncovered ones.
class OverlayBoardIniter : public BoardIniter {
public:
    OverlayBoardIniter(const LevelDescription& description, CellGenerator& generator, int32_t overlay)
        : BoardIniter(description, generator), overlay_(overlay) {}
    void init(CellGrid& grid) override;

private:
    int32_t overlay_;
};

}  // namespace zelvo::kandrel
