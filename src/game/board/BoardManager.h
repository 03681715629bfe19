#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "game/board/CellViews.h"
#include "game/board/ChainFinder.h"

namespace Plinth {
class Font;
}

namespace zelvo::plinth {
class Control;
}

namespace zelvo::kandrel {

class BoardLevel;
class CellGrid;
class Controller;
class DefferedAddFloatPoints;
class FloatPointsController;

// Runs one level's board: the player's move, the processing that finds combs and chains and
// reports them, the removals, the falls that close the gaps and the arrivals that refill the
// board. Every step is an animation in the level's controller list whose completion starts
// the next; a cell whose view is busy is held by one of them.
class BoardManager {
public:
    // Views over the level's grid and skin; the floating texts start running at once.
    explicit BoardManager(BoardLevel& level);
    BoardManager(const BoardManager&) = delete;
    BoardManager& operator=(const BoardManager&) = delete;
    // Stops every controller started through it: the level's list outlives the board and
    // drops them unrun.
    ~BoardManager();

    // Runs a controller that animates this board in the level's list, for as long as the
    // board lives.
    void add_controller(std::shared_ptr<Controller> controller);

    // The control that shows the board, which its animations ask to redraw. Every cell counts
    // as changed and the gaps start to fill.
    void attach_control(zelvo::plinth::Control* control);
    zelvo::plinth::Control* control() const { return control_; }

    BoardLevel& level() const { return *level_; }
    CellGrid& cells();
    CellViews& views() { return views_; }
    int32_t chain_count() const { return chain_count_; }
    int32_t falls_pending() const { return falls_; }
    int32_t removals_pending() const { return removals_; }
    int32_t arrivals_pending() const { return arrivals_; }
    bool has_float_points() const;
    const std::shared_ptr<FloatPointsController>& float_points_controller() const { return float_points_; }

    // Turns three cells one step: each flower moves one place forward in the list and the last
    // one to the first. Nothing happens when a rule refuses any of them.
    void rotate(const CellList& cells);
    // One processing step: combs, then chains, then their removals.
    void process();
    // Starts taking a flower off: 0 fades it, 1 holds it a moment, 2 at once.
    void remove(const CellIndex& cell, int kind);
    void add_float_points(int points, const CellIndex& cell);
    // Copies a record into the grid and puts its view back in place with the new image.
    void set_cell(int32_t col, int32_t row, const Cell& cell);

private:
    void finish_turn(const CellList& cells);
    void finish_removal(const CellIndex& cell);
    bool fall(const CellIndex& from, const CellIndex& to);
    void finish_fall(const CellIndex& from, const CellIndex& to);
    void arrive(const CellIndex& cell);
    void finish_arrival(const CellIndex& cell);
    void falls_pass();
    void pull_down(CellIndex cell);
    // A new record from the generator, drawn again while it would complete a chain.
    void draw_new_flower(const CellIndex& cell);
    void find_combs(ColumnMajorCellSet& comb_cells);
    void find_chains(const ColumnMajorCellSet& comb_cells, ColumnMajorCellSet& chain_cells);
    void play(const char* sound) const;

    BoardLevel* level_;
    zelvo::plinth::Control* control_ = nullptr;
    CellViews views_;
    ChainFinder finder_;
    Plinth::Font* font_;
    std::shared_ptr<FloatPointsController> float_points_;
    std::shared_ptr<DefferedAddFloatPoints> deferred_points_;
    std::vector<std::weak_ptr<Controller>> started_;
    int32_t chain_count_ = 0;
    int32_t falls_ = 0;
    int32_t removals_ = 0;
    int32_t arrivals_ = 0;
};

}  // namespace zelvo::kandrel
