#pragma once
#include "game/board/Comb.h"

namespace zelvo::kandrel {

// A t2 centre with four t1 around it, two above and two below.
class PentaComb : public Comb {
public:
    PentaComb() : Comb(2) {}
    PentaComb(CellType t1, CellType t2, std::weak_ptr<GameHolder> holder)
        : Comb(2, {t1, t2, cell_empty}, holder) {}
    int price() const override;

protected:
    void placements(int w, int h, std::vector<Placement>& out) const override;
    Layout layout() const override;
};

}  // namespace zelvo::kandrel

ZELVO_CLASS_NAME(zelvo::kandrel::PentaComb, "class zelvo::kandrel::PentaComb");
