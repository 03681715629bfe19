/*
 * A bonus for the whole board: apply ignores the cells it is given and only adds a shaking
 * controller, so the healing comes later, through the handler passed along with it.
 */
#pragma once
#include "game/board/Bonus.h"

namespace zelvo::kandrel {

// Heals every ill flower; dead ones stay dead.
class HealAllIllBonus : public Bonus {
public:
    HealAllIllBonus() : Bonus("heal_all_ill") {}
    void save(zelvo::io::OStream& out) const override { save_kind(out); }
    void load(zelvo::io::IStream& in) override { load_kind(in); }
    bool is_global() const override { return true; }
    std::shared_ptr<Bonus> clone() const override { return std::make_shared<HealAllIllBonus>(); }
    void apply(BoardManager& board, const CellList& cells) override;
};

}  // namespace zelvo::kandrel

ZELVO_CLASS_NAME(zelvo::kandrel::HealAllIllBonus, "class zelvo::kandrel::HealAllIllBonus");
