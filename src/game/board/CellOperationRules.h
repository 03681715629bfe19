#pragma once
#include "game/board/CellIndex.h"

namespace zelvo::kandrel {

class CellViews;

// Decides cell by cell what the board may do; a cell whose view is busy is held by an animation.
class CellOperationRules {
public:
    virtual ~CellOperationRules() = default;
    virtual bool may_fall(const CellViews& views, const CellIndex& from, const CellIndex& to) const = 0;
    virtual bool may_arrive(const CellViews& views, const CellIndex& at) const = 0;
    virtual bool may_rotate(const CellViews& views, const CellIndex& at) const = 0;
    virtual bool may_chain(const CellViews& views, const CellIndex& at) const = 0;
    virtual bool may_remove(const CellViews& views, const CellIndex& at) const = 0;
};

}  // namespace zelvo::kandrel
