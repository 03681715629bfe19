#pragma once
#include "game/board/Comb.h"

namespace zelvo::kandrel {

// A t3 centre ringed by its six neighbours, alternating t1 and t2.
class LargeComb : public Comb {
public:
    LargeComb() : Comb(3) {}
    LargeComb(CellType t1, CellType t2, CellType t3, std::weak_ptr<GameHolder> holder)
        : Comb(3, {t1, t2, t3}, holder) {}
    int price() const override;

protected:
    void placements(int w, int h, std::vector<Placement>& out) const override;
    Layout layout() const override;
};

}  // namespace zelvo::kandrel

ZELVO_CLASS_NAME(zelvo::kandrel::LargeComb, "class zelvo::kandrel::LargeComb");
