/*
 * Removes each cell it is handed through the board, with the fade. The class adds no fields, so
 * loading and saving go to the base's helpers and a clone is a new object.
 */
#pragma once
#include "game/board/Bonus.h"

namespace zelvo::kandrel {

// Removes the three flowers of a chosen triangle.
class CutBonus : public Bonus {
public:
    CutBonus() : Bonus("cut") {}
    void save(zelvo::io::OStream& out) const override { save_kind(out); }
    void load(zelvo::io::IStream& in) override { load_kind(in); }
    bool is_global() const override { return false; }
    std::shared_ptr<Bonus> clone() const override { return std::make_shared<CutBonus>(); }
    void apply(BoardManager& board, const CellList& cells) override;
};

}  // namespace zelvo::kandrel

ZELVO_CLASS_NAME(zelvo::kandrel::CutBonus, "class zelvo::kandrel::CutBonus");
