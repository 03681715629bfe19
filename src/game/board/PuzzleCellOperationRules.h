#pragma once
#include "game/board/SimpleCellOperationRules.h"

namespace zelvo::kandrel {

// A puzzle is solved by arranging its flowers, so nothing chains away.
class PuzzleCellOperationRules : public SimpleCellOperationRules {
public:
    bool may_chain(const CellViews&, const CellIndex&) const override { return false; }
};

}  // namespace zelvo::kandrel
