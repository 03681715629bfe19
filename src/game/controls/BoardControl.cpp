/*
 * Links the cursor, the selection and the board. A motion moves the selection, and a press reads
 * its cells from there, not from the press's own position. With a bonus armed, the select press
 * spends it on those cells and the context press disarms it; with none, the two presses rotate the
 * cells in opposite orders, both through the same filter.
 */
#include "game/controls/BoardControl.h"

#include <algorithm>

#include "framework/plinth/CursorEvents.h"
#include "game/board/BoardManager.h"
#include "game/board/BoardSelection.h"
#include "game/board/Bonus.h"
#include "game/board/CellGrid.h"
#include "game/board/CellViews.h"

namespace zelvo::kandrel {

BoardControl::BoardControl(BoardManager& board)
    : board_(board), selection_(std::make_unique<BoardSelection>(board, *board.views().skin())) {}

BoardControl::~BoardControl() = default;

// Replaces bonus and callback together, so the callback of an earlier bonus can't fire for a later
// one.
void BoardControl::set_armed_bonus(std::shared_ptr<Bonus> bonus, std::function<void()> used) {
    armed_bonus_ = std::move(bonus);
    bonus_used_ = std::move(used);
    selection_->set_mode(armed_bonus_ ? armed_bonus_->name() : std::string());
}

void BoardControl::disable_selection() { selection_->disable(); }

void BoardControl::rotate(const CellList& cells) {
    if (rotate_filter_) {
        const CellGrid& grid = board_.cells();
        const bool ill = std::any_of(cells.begin(), cells.end(), [&grid](const CellIndex& cell) {
            return grid.at(cell).state() == state_ill;
        });
        if (ill && !rotate_filter_(board_, cells)) return;
    }
    board_.rotate(cells);
}

zelvo::plinth::EventResult BoardControl::accepts(zelvo::plinth::events::Event& event) {
    return dynamic_cast<zelvo::plinth::events::CursorEvent*>(&event) != nullptr;
}

zelvo::plinth::EventResult BoardControl::handle(zelvo::plinth::events::Event& event) {
    const auto* move = dynamic_cast<const zelvo::plinth::PositionEvent*>(&event);
    // A press another control has taken stops here, so one click can't both work that control and
    // rotate flowers.
    if (event.handler()) {
        // Whichever control took a motion, the pointer off the board lights nothing on it. Over
        // the board the taker decides: a lesson tracks the board for it or holds it still.
        if (move && !contains(move->position())) clear_light();
        return {};
    }
    if (move)
        on_cursor_moved(move->position());
    else if (dynamic_cast<const zelvo::plinth::SelectPressEvent*>(&event))
        on_select_pressed();
    else if (dynamic_cast<const zelvo::plinth::ContextPressEvent*>(&event))
        on_context_pressed();
    // The board shares every event with the controls around it.
    return {};
}

void BoardControl::on_cursor_moved(zelvo::plinth::Point point) {
    if (!contains(point)) {
        clear_light();
        return;
    }
    if (selection_->track_cursor(point)) invalidate();
}

void BoardControl::clear_light() {
    selection_->clear();
    invalidate();
}

// Without a selection, or when its cells can't be obtained, the press does nothing and an armed
// bonus stays armed.
void BoardControl::on_select_pressed() {
    CellList cells;
    if (!selection_->has_selection() || !selection_->selected_cells(cells)) return;
    if (!armed_bonus_) {
        rotate(cells);
        return;
    }
    // A refused use also keeps the bonus, so the player can try other cells.
    if (!armed_bonus_->use(board_, cells)) return;
    // Disarm after the callback: it may look at the bonus it was told about.
    if (bonus_used_) bonus_used_();
    set_armed_bonus(nullptr, nullptr);
}

void BoardControl::on_context_pressed() {
    CellList cells;
    if (!selection_->has_selection() || !selection_->selected_cells(cells)) return;
    if (armed_bonus_) {
        set_armed_bonus(nullptr, nullptr);
        invalidate();
        return;
    }
    // The same cells in reverse order turn the other way: A, B, C goes to rotate as C, B, A.
    std::reverse(cells.begin(), cells.end());
    rotate(cells);
}

// The selection is drawn last so that it lies over the cells.
void BoardControl::draw(Plinth::Graphics& g) {
    board_.views().draw(g);
    selection_->draw(g);
}

}  // namespace zelvo::kandrel
