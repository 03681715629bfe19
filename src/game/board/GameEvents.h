#pragma once
#include <list>
#include <memory>

#include "game/board/GameEventsListener.h"

namespace zelvo::kandrel {

// The listeners of the board's events, in the order they last joined; not owned. Each
// dispatch calls every listener from the first to the last.
class GameEvents {
public:
    // Moves the listener to the end; a listener is in the list at most once.
    void add_listener(GameEventsListener* listener);
    void remove_listener(GameEventsListener* listener);
    size_t size() const { return listeners_.size(); }

    // Also announces on_cell_died when the listeners made a living flower dead.
    void on_cell_rotated(BoardManager& board, const CellIndex& cell);
    void on_chain(BoardManager& board, const CellSet& chain);
    void on_cell_removed(BoardManager& board, const CellIndex& cell);
    void on_cell_died(BoardManager& board, const CellIndex& cell);
    void on_comb(BoardManager& board, const std::shared_ptr<Comb>& comb, const CellList& cells);
    void on_butterfly_placed(BoardManager& board, const CellIndex& cell);

private:
    template <class Call>
    void dispatch(Call call);

    std::list<GameEventsListener*> listeners_;
};

}  // namespace zelvo::kandrel
