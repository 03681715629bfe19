#include "game/levels/Level.h"

#include <algorithm>

#include "game/board/BoardManager.h"
#include "game/board/ButterflyManager.h"
#include "game/board/CombsManager.h"
#include "game/levels/LevelDescription.h"
#include "game/session/Game.h"

namespace zelvo::kandrel {

namespace {

Level::ArrivalMask build_arrival_mask(const BoardMap& map) {
    Level::ArrivalMask mask(static_cast<size_t>(std::max(map.width, 0)));
    for (int32_t c = 0; c < map.width; ++c) {
        mask[c].resize(static_cast<size_t>(std::max(map.height, 0)));
        for (int32_t r = 0; r < map.height; ++r) {
            const size_t at =
                static_cast<size_t>(c) + static_cast<size_t>(r) * static_cast<size_t>(map.width);
            const int32_t flags = at < map.cells.size() ? map.cells[at] : 0;
            // Every board cell of the top row is fed from above; lower ones only where marked.
            mask[c][r] = r == 0 ? flags != 0 : (flags & cell_arrival_point) != 0;
        }
    }
    return mask;
}

}  // namespace

Level::Level(Game& game, const LevelDescription& description)
    : description_(description),
      game_(&game),
      arrival_mask_(build_arrival_mask(description.board)),
      butterflies_(std::make_unique<ButterflyManager>(game, description.butterfly)),
      combs_(std::make_unique<CombsManager>(game.listeners(), description.combs)) {
    game_->listeners().add_listener(this);
}

Level::~Level() {
    game_->listeners().remove_listener(this);
    board_manager_.reset();
}

void Level::on_cell_removed(BoardManager& board, const CellIndex& cell) {
    if (board.cells().at(cell).state() == state_dead) --dead_count_;
}

bool Level::scores_single_point(const CellIndex&) { return true; }

bool Level::removal_kind_override(BoardManager&, const CellIndex&) { return false; }

bool Level::arrival_allowed(const CellIndex& cell) const {
    if (cell.col < 0 || cell.row < 0 || static_cast<size_t>(cell.col) >= arrival_mask_.size()) return false;
    const std::vector<bool>& column = arrival_mask_[cell.col];
    return static_cast<size_t>(cell.row) < column.size() && column[cell.row];
}

void Level::on_dead_healed() { --dead_count_; }

}  // namespace zelvo::kandrel
