#pragma once
#include "game/board/Comb.h"

namespace zelvo::kandrel {

// Three flowers of one kind in a triangle, either way up.
class SmallComb : public Comb {
public:
    SmallComb() : Comb(1) {}
    SmallComb(CellType t1, std::weak_ptr<GameHolder> holder)
        : Comb(1, {t1, cell_empty, cell_empty}, holder) {}
    int price() const override;

protected:
    void placements(int w, int h, std::vector<Placement>& out) const override;
    Layout layout() const override;
};

}  // namespace zelvo::kandrel

ZELVO_CLASS_NAME(zelvo::kandrel::SmallComb, "class zelvo::kandrel::SmallComb");
