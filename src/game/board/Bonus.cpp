#include "game/board/Bonus.h"

#include "game/board/BoardManager.h"
#include "game/board/BonusPrices.h"
#include "game/board/CellGrid.h"
#include "game/board/GameSound.h"

namespace zelvo::kandrel {

namespace {
constexpr int32_t kVersion = 0;
}

Bonus::~Bonus() = default;

void Bonus::save_kind(zelvo::io::OStream& out) const {
    out.write_int32(kVersion);
    Bonus::save(out);
}

void Bonus::load_kind(zelvo::io::IStream& in) {
    int32_t version = 0;
    in.read_int32(version);
    Bonus::load(in);
}

void Bonus::save(zelvo::io::OStream& out) const {
    out.write_int32(kVersion);
    out.write_string(name_);
}

// The stored name is read past: the kind knows its own, and a name from a file must never
// choose which sound or price is used.
void Bonus::load(zelvo::io::IStream& in) {
    int32_t version = 0;
    in.read_int32(version);
    std::string stored;
    in.read_string(stored);
}

bool Bonus::use(BoardManager& board, const CellList& cells) {
    for (const CellIndex& cell : cells) {
        const CellView& view = board.views().at(cell);
        if (view.is_busy() || view.cell().flags() == 0 || view.cell().has_flag(cell_fairy_bound))
            return false;
    }
    play_game_sound("/bonuses/" + name_);
    apply(board, cells);
    return true;
}

int Bonus::price() const { return BonusPrices::get().price(name_); }

}  // namespace zelvo::kandrel
