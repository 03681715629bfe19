/*
 * Runs the board as a cycle of animations. A turn, removal or fall holds the views it touches, and
 * its completion callback then changes the grid; an arrival writes its new record before its
 * animation starts. Turned, landed and arrived cells are put into finder_, and process() looks for
 * combs and chains only when finder_ is not empty. What it finds is removed, the gaps lead to
 * falls and arrivals, and these feed finder_ again. The falls_, removals_ and arrivals_ counters
 * rise when such an animation starts and drop in its callback.
 */
#include "game/board/BoardManager.h"

#include <set>

#include "game/board/BoardLevel.h"
#include "game/board/CellGenerator.h"
#include "game/board/CellGrid.h"
#include "game/board/CellOperationRules.h"
#include "game/board/CellSkin.h"
#include "game/board/CombsManager.h"
#include "game/board/FloatPointsFont.h"
#include "game/board/GameEvents.h"
#include "game/board/GameSound.h"
#include "game/board/animations/ArriveCellController.h"
#include "game/board/animations/ControllerList.h"
#include "game/board/animations/DefferedAddFloatPoints.h"
#include "game/board/animations/FallCellController.h"
#include "game/board/animations/FloatPointsController.h"
#include "game/board/animations/RemoveCellController.h"
#include "game/board/animations/SwapCellController.h"

namespace zelvo::kandrel {

namespace {
// A new flower is drawn again at most this many times to keep it out of a ready chain.
constexpr int kRedraws = 20;

}  // namespace

BoardManager::BoardManager(BoardLevel& level)
    : level_(&level),
      views_(level.cells(), &level.skin()),
      finder_(level.cells()),
      font_(FloatPointsFont().font()),
      float_points_(std::make_shared<FloatPointsController>()) {
    // Waits for the constructor body because add_controller uses started_, which is declared after
    // float_points_ and so is built later.
    add_controller(float_points_);
}

BoardManager::~BoardManager() {
    // The completion callbacks capture this, so none may run once the board is gone. An expired
    // entry locks to null and is skipped.
    for (const auto& started : started_) {
        if (const std::shared_ptr<Controller> controller = started.lock()) controller->finish();
    }
}

void BoardManager::add_controller(std::shared_ptr<Controller> controller) {
    // Forget the ones the list has let go, so a long level does not pile them up.
    std::erase_if(started_, [](const std::weak_ptr<Controller>& c) { return c.expired(); });
    // The weak reference is taken before the move below; afterwards the pointer would be empty and
    // the destructor could not find the controller.
    started_.push_back(controller);
    level_->controllers().add(std::move(controller));
}

CellGrid& BoardManager::cells() { return level_->cells(); }

void BoardManager::attach_control(zelvo::plinth::Control* control) {
    // Set before falls_pass, since each fall or arrival passes the control to its animation when
    // it is created.
    control_ = control;
    const CellGrid& grid = cells();
    for (int32_t r = 0; r < grid.height(); ++r) {
        for (int32_t c = 0; c < grid.width(); ++c) finder_.insert({c, r});
    }
    falls_pass();
}

bool BoardManager::has_float_points() const { return float_points_ && float_points_->text_count() > 0; }

void BoardManager::play(const char* sound) const { play_game_sound(sound); }

void BoardManager::set_cell(int32_t col, int32_t row, const Cell& cell) {
    cells().set(col, row, cell);
    CellView& view = views_.at(col, row);
    view.refresh_image();
    const CellSkin* skin = views_.skin();
    view.set_position(skin ? skin->cell_position(col, row) : zelvo::plinth::Point());
}

// The move.

void BoardManager::rotate(const CellList& cells) {
    const CellOperationRules& rules = level_->rules();
    // All cells are checked before anything is held or counted, so a refused move leaves no trace.
    for (const CellIndex& cell : cells) {
        if (!rules.may_rotate(views_, cell)) return;
    }
    play("/board/rotate");
    level_->count_turn();
    // A cascade is counted from one move to the next, so its count restarts here and not in
    // process().
    chain_count_ = 0;
    for (const CellIndex& cell : cells) views_.at(cell).hold();
    add_controller(std::make_shared<SwapCellController>(
        views_, cells, control_, [this](const CellList& turned) { finish_turn(turned); }));
}

// Shifts the records backwards from the end so that each is read before it is overwritten. With
// cells A, B, C holding x, y, z, z is saved, C takes y, B takes x and A takes the saved z.
void BoardManager::finish_turn(const CellList& turned) {
    if (turned.empty()) return;
    const Cell last = cells().at(turned.back());
    for (size_t i = turned.size() - 1; i > 0; --i) {
        set_cell(turned[i].col, turned[i].row, cells().at(turned[i - 1]));
    }
    set_cell(turned.front().col, turned.front().row, last);
    for (const CellIndex& cell : turned) views_.at(cell).release();
    for (const CellIndex& cell : turned) {
        level_->listeners().on_cell_rotated(*this, cell);
        finder_.insert(cell);
    }
}

// Processing.

void BoardManager::process() {
    // Combs are skipped too when no cell has changed. Otherwise both searches finish before the
    // first removal, so they see the same flowers.
    if (finder_.empty()) return;
    ColumnMajorCellSet comb_cells;
    find_combs(comb_cells);
    ColumnMajorCellSet chain_cells;
    find_chains(comb_cells, chain_cells);
    for (const CellIndex& cell : comb_cells) remove(cell, RemoveCellController::at_once);
    for (const CellIndex& cell : chain_cells) remove(cell, RemoveCellController::fade);
}

void BoardManager::find_combs(ColumnMajorCellSet& comb_cells) {
    std::set<const Comb*> taken;
    for (const auto& [comb, placement] : level_->combs_manager().find_matches(views_)) {
        // A comb counts once per step, and its placements may not share cells with one already
        // accepted. A placement refused for overlap does not mark its comb as taken, so a later
        // placement of that comb can still count.
        if (taken.count(comb.get())) continue;
        bool overlaps = false;
        for (const CellIndex& cell : placement) overlaps = overlaps || comb_cells.count(cell) != 0;
        if (overlaps) continue;
        taken.insert(comb.get());
        level_->count_comb();
        play("/board/comb_submit");
        level_->listeners().on_comb(*this, comb, placement);
        comb_cells.insert(placement.begin(), placement.end());
    }
}

void BoardManager::find_chains(const ColumnMajorCellSet& comb_cells, ColumnMajorCellSet& chain_cells) {
    ChainSet chains;
    if (!finder_.find_chains(chains, &views_)) return;
    ChainFinder::merge_chains(chains);
    const CellOperationRules& rules = level_->rules();
    for (const CellSet& chain : chains) {
        bool accepted = true;
        for (const CellIndex& cell : chain) {
            // One refused cell, or one already claimed by a comb, rejects the whole chain.
            accepted = accepted && rules.may_chain(views_, cell) && comb_cells.count(cell) == 0;
        }
        if (!accepted) continue;
        // Grows across processing steps: two chains in one step and one in the next report 1, 2
        // and then 3 if no turn comes between.
        ++chain_count_;
        level_->count_cascade(chain_count_);
        play("/board/chain_submit");
        level_->listeners().on_chain(*this, chain);
        chain_cells.insert(chain.begin(), chain.end());
    }
}

// Removal.

void BoardManager::remove(const CellIndex& cell, int kind) {
    if (!level_->rules().may_remove(views_, cell)) return;
    ++removals_;
    views_.at(cell).hold();
    // The level's override wins over the kind passed in, even for comb cells that would go at
    // once.
    if (level_->removal_kind_override(*this, cell)) kind = RemoveCellController::hold;
    add_controller(std::make_shared<RemoveCellController>(
        views_, cell, kind, control_, [this](const CellIndex& removed) { finish_removal(removed); }));
}

void BoardManager::finish_removal(const CellIndex& cell) {
    --removals_;
    CellView& view = views_.at(cell);
    view.release();
    // Listeners are called with the type already empty, but with the state and overlay still as
    // they were.
    cells().at(cell).set_type(cell_empty);
    view.refresh_image();
    view.set_alpha(1.0f);
    level_->listeners().on_cell_removed(*this, cell);
    // The listeners have read what was removed; an empty cell must not stay ill or dead, or a
    // heal would count the same dead flower again. The overlay stays for the listeners to clear.
    Cell& removed = cells().at(cell);
    removed.set_state(state_normal);
    if (level_->arrival_allowed(cell)) {
        arrive(cell);
    } else {
        falls_pass();
    }
}

// Falls.

void BoardManager::falls_pass() {
    // Goes from the bottom row up, so lower gaps claim flowers first. Row 0 has nothing above it
    // and is filled by arrivals, after the falls have held the cells they use.
    const CellGrid& grid = cells();
    for (int32_t r = grid.height() - 1; r >= 1; --r) {
        for (int32_t c = grid.width() - 1; c >= 0; --c) {
            const CellView& view = views_.at(c, r);
            if (!view.is_busy() && view.cell().type() == cell_empty) pull_down({c, r});
        }
    }
    for (int32_t c = grid.width() - 1; c >= 0; --c) {
        const CellView& view = views_.at(c, 0);
        if (!view.is_busy() && view.cell().type() == cell_empty) arrive({c, 0});
    }
}

// Follows the gap upwards as flowers leave. For a gap at column 2, row 3, the flower in row 2
// falls, then row 2 is the gap to fill from row 1, and so on until row 0 or until neither upper
// neighbour may fall.
void BoardManager::pull_down(CellIndex cell) {
    while (cell.row > 0) {
        const CellIndex above{cell.col, cell.row - 1};
        if (fall(above, cell)) {
            cell = above;
            continue;
        }
        const CellIndex other = hex::other_upper(cell);
        // The column is tested before fall() because the diagonal neighbour of an edge cell can
        // lie outside the grid.
        if (other.col < 0 || other.col >= cells().width() || !fall(other, cell)) return;
        cell = other;
    }
}

bool BoardManager::fall(const CellIndex& from, const CellIndex& to) {
    if (!level_->rules().may_fall(views_, from, to)) return false;
    ++falls_;
    play("/board/fall_cell");
    CellView& source = views_.at(from);
    source.hold();
    // Marks the source as being left, which sets it apart from a cell that is merely held;
    // pull_down next tries to fill it while its flower is still on the way.
    source.set_moving_out(true);
    views_.at(to).hold();
    add_controller(std::make_shared<FallCellController>(
        views_, from, to, control_, [this](const CellIndex& f, const CellIndex& t) { finish_fall(f, t); }));
    return true;
}

void BoardManager::finish_fall(const CellIndex& from, const CellIndex& to) {
    --falls_;
    CellView& source = views_.at(from);
    source.release();
    source.set_moving_out(false);
    views_.at(to).release();
    // Both records are copied before either is written, because the first set_cell overwrites the
    // target. The empty record ends up where the flower came from.
    const Cell flower = cells().at(from);
    const Cell empty = cells().at(to);
    set_cell(to.col, to.row, flower);
    set_cell(from.col, from.row, empty);
    // Comes before falls_pass so that a new flower already holds the vacated cell when the pass
    // looks for gaps.
    if (level_->arrival_allowed(from)) arrive(from);
    falls_pass();
    finder_.insert(to);
}

// Arrivals.

void BoardManager::arrive(const CellIndex& cell) {
    if (!level_->rules().may_arrive(views_, cell)) return;
    ++arrivals_;
    play("/board/arrive_cell");
    draw_new_flower(cell);
    CellView& view = views_.at(cell);
    view.refresh_image();
    view.hold();
    add_controller(std::make_shared<ArriveCellController>(
        views_, cell, control_, [this](const CellIndex& arrived) { finish_arrival(arrived); }));
}

// Tests each draw with a separate finder, leaving the cells gathered in finder_ alone. The limit
// ends the loop even if the generator keeps completing chains: after the first draw and 20
// redraws, the 21st flower stays without a test.
void BoardManager::draw_new_flower(const CellIndex& cell) {
    CellGenerator& generator = level_->generator();
    cells().set(cell.col, cell.row, generator.generate());
    for (int i = 0; i < kRedraws; ++i) {
        ChainFinder probe(cells());
        probe.insert(cell);
        ChainSet chains;
        if (!probe.find_chains(chains, &views_) || chains.empty()) return;
        cells().set(cell.col, cell.row, generator.generate());
    }
}

void BoardManager::finish_arrival(const CellIndex& cell) {
    --arrivals_;
    CellView& view = views_.at(cell);
    view.release();
    view.set_scale(1.0f);
    // The new flower is free to move now, so a gap below it can pull it down at once.
    falls_pass();
    finder_.insert(cell);
}

// Floating points.

void BoardManager::add_float_points(int points, const CellIndex& cell) {
    const CellSkin* skin = views_.skin();
    const zelvo::plinth::Point at = skin ? skin->cell_centre(cell.col, cell.row) : zelvo::plinth::Point{0, 0};
    // Points added while the current collector is running share it; a finished one is replaced and
    // the new one started.
    if (!deferred_points_ || deferred_points_->is_finished()) {
        deferred_points_ = std::make_shared<DefferedAddFloatPoints>(float_points_, font_);
        add_controller(deferred_points_);
    }
    deferred_points_->add(points, at, cell);
}

}  // namespace zelvo::kandrel
