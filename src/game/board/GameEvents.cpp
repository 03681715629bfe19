/*
 * Passes each board event to the joined listeners through one shared dispatch. A rotation can lead
 * to a second event: once its listeners have all run, a flower they left dead is announced through
 * on_cell_died.
 */
#include "game/board/GameEvents.h"

#include <algorithm>
#include <vector>

#include "game/board/BoardManager.h"
#include "game/board/CellGrid.h"

namespace zelvo::kandrel {

void GameEvents::add_listener(GameEventsListener* listener) {
    listeners_.remove(listener);
    listeners_.push_back(listener);
}

void GameEvents::remove_listener(GameEventsListener* listener) { listeners_.remove(listener); }

// Walks a copy, so a listener may leave (or another join) from inside its own handler; one
// that has left by the time its turn comes is not called.
template <class Call>
void GameEvents::dispatch(Call call) {
    // A listener that joins during a dispatch is not in this copy and first hears the next event.
    const std::vector<GameEventsListener*> snapshot(listeners_.begin(), listeners_.end());
    for (GameEventsListener* listener : snapshot) {
        // Only the pointer's value is compared, so a listener destroyed by an earlier handler is
        // never dereferenced, provided it removed itself first.
        if (std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end()) call(*listener);
    }
}

void GameEvents::on_cell_rotated(BoardManager& board, const CellIndex& cell) {
    // Taken before the dispatch, since handlers may change the cell; a flower that was already
    // dead is not announced again.
    const bool was_dead = board.cells().at(cell).state() == state_dead;
    dispatch([&](GameEventsListener& l) { l.on_cell_rotated(board, cell); });
    if (!was_dead && board.cells().at(cell).state() == state_dead) on_cell_died(board, cell);
}

void GameEvents::on_chain(BoardManager& board, const CellSet& chain) {
    dispatch([&](GameEventsListener& l) { l.on_chain(board, chain); });
}

void GameEvents::on_cell_removed(BoardManager& board, const CellIndex& cell) {
    dispatch([&](GameEventsListener& l) { l.on_cell_removed(board, cell); });
}

void GameEvents::on_cell_died(BoardManager& board, const CellIndex& cell) {
    dispatch([&](GameEventsListener& l) { l.on_cell_died(board, cell); });
}

void GameEvents::on_comb(BoardManager& board, const std::shared_ptr<Comb>& comb, const CellList& cells) {
    dispatch([&](GameEventsListener& l) { l.on_comb(board, comb, cells); });
}

void GameEvents::on_butterfly_placed(BoardManager& board, const CellIndex& cell) {
    dispatch([&](GameEventsListener& l) { l.on_butterfly_placed(board, cell); });
}

}  // namespace zelvo::kandrel
