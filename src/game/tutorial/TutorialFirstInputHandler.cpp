/*
 * Stands between the cursor and the board during the first lesson. It claims the cursor events it
 * is given, whether or not they are passed on. A move reaches the board while tracking is on, and
 * a press only while the board's selection is the triangle set for that button. A select press
 * inside the click rectangle also runs the stored callback.
 */
#include "game/tutorial/TutorialFirstInputHandler.h"

#include "framework/plinth/CursorEvents.h"
#include "game/board/BoardSelection.h"
#include "game/controls/BoardControl.h"

namespace zelvo::kandrel {

TutorialFirstScreen::InputHandler::InputHandler(zelvo::plinth::Control& parent, BoardControl& board)
    : zelvo::plinth::Control(parent, std::string()), board_(board) {}

zelvo::plinth::EventResult TutorialFirstScreen::InputHandler::accepts(zelvo::plinth::events::Event& event) {
    return dynamic_cast<zelvo::plinth::events::CursorEvent*>(&event) != nullptr;
}

zelvo::plinth::EventResult TutorialFirstScreen::InputHandler::handle(zelvo::plinth::events::Event& event) {
    if (const auto* move = dynamic_cast<const zelvo::plinth::PositionEvent*>(&event)) {
        if (tracking_) board_.on_cursor_moved(move->position());
    } else if (const auto* press = dynamic_cast<const zelvo::plinth::SelectPressEvent*>(&event)) {
        // An unset triangle is empty and never matches, so until one is set the press stops here.
        if (selection_matches(left_)) board_.on_select_pressed();
        // The callback may replace this very callback: call a copy.
        if (click_ && in_click_rect(press->position())) {
            const std::function<void()> callback = click_;
            callback();
        }
    } else if (dynamic_cast<const zelvo::plinth::ContextPressEvent*>(&event)) {
        if (selection_matches(right_)) board_.on_context_pressed();
    }
    // Claimed: the board below must not see it as well.
    return true;
}

// Order does not matter; the size test rejects a selection that covers only part of the triangle.
bool TutorialFirstScreen::InputHandler::selection_matches(const CellSet& triangle) const {
    if (triangle.empty()) return false;
    const BoardSelection& selection = board_.selection();
    CellList cells;
    if (!selection.has_selection() || !selection.selected_cells(cells)) return false;
    if (cells.size() != triangle.size()) return false;
    for (const CellIndex& cell : cells)
        if (!triangle.count(cell)) return false;
    return true;
}

// Left and top edges count, right and bottom do not: x0 = 10 and x1 = 110 accept 10 to 109.
bool TutorialFirstScreen::InputHandler::in_click_rect(zelvo::plinth::Point point) const {
    return click_rect_.x0 <= point.x && point.x < click_rect_.x1 && click_rect_.y0 <= point.y &&
           point.y < click_rect_.y1;
}

}  // namespace zelvo::kandrel
