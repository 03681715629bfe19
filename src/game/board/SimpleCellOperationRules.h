#pragma once
#include "game/board/CellOperationRules.h"

namespace zelvo::kandrel {

class SimpleCellOperationRules : public CellOperationRules {
public:
    // Frozen (fairy-bound or iced) flowers stay; a flower may fall into an empty idle cell, or
    // into one whose own flower is just falling further down, so a whole column moves at once.
    bool may_fall(const CellViews& views, const CellIndex& from, const CellIndex& to) const override;
    bool may_arrive(const CellViews& views, const CellIndex& at) const override;
    // Weed and ice hold a flower in place.
    bool may_rotate(const CellViews& views, const CellIndex& at) const override;
    // Dead flowers never join a chain.
    bool may_chain(const CellViews& views, const CellIndex& at) const override;
    bool may_remove(const CellViews& views, const CellIndex& at) const override;
};

}  // namespace zelvo::kandrel
