#pragma once
#include "game/board/Comb.h"

namespace zelvo::kandrel {

// A vertical diamond: t1 on top and at the bottom, two t2 between.
class QuadroComb : public Comb {
public:
    QuadroComb() : Comb(2) {}
    QuadroComb(CellType t1, CellType t2, std::weak_ptr<GameHolder> holder)
        : Comb(2, {t1, t2, cell_empty}, holder) {}
    int price() const override;

protected:
    void placements(int w, int h, std::vector<Placement>& out) const override;
    Layout layout() const override;
};

}  // namespace zelvo::kandrel

ZELVO_CLASS_NAME(zelvo::kandrel::QuadroComb, "class zelvo::kandrel::QuadroComb");
