#pragma once
#include <functional>
#include <memory>

#include "framework/plinth/Control.h"
#include "game/board/CellIndex.h"

namespace zelvo::kandrel {

class BoardManager;
class BoardSelection;
class Bonus;

// The control through which the player sees and plays the board: it draws the cells and the
// selected triangle, follows the cursor with the selection and turns presses into moves, or into
// the use of an armed bonus. It never consumes an event.
class BoardControl : public zelvo::plinth::Control {
public:
    // Asked before a move that turns an ill flower; false stops the move (the filter takes over).
    using RotateFilter = std::function<bool(BoardManager& board, const CellList& cells)>;

    explicit BoardControl(BoardManager& board);
    ~BoardControl() override;

    void set_rotate_filter(RotateFilter filter) { rotate_filter_ = std::move(filter); }
    // The selection takes the bonus's look; an empty bonus disarms.
    void set_armed_bonus(std::shared_ptr<Bonus> bonus, std::function<void()> used);
    const std::shared_ptr<Bonus>& armed_bonus() const { return armed_bonus_; }
    void disable_selection();
    void rotate(const CellList& cells);
    BoardSelection& selection() const { return *selection_; }
    BoardManager& board() const { return board_; }

    zelvo::plinth::EventResult accepts(zelvo::plinth::events::Event& event) override;
    zelvo::plinth::EventResult handle(zelvo::plinth::events::Event& event) override;
    void draw(Plinth::Graphics& g) override;

    // What the board does with the cursor and the two presses; an input filter over the board
    // (a tutorial) passes on only what it allows.
    void on_cursor_moved(zelvo::plinth::Point point);
    void clear_light();
    void on_select_pressed();
    void on_context_pressed();

private:
    BoardManager& board_;
    std::unique_ptr<BoardSelection> selection_;
    std::shared_ptr<Bonus> armed_bonus_;
    std::function<void()> bonus_used_;
    RotateFilter rotate_filter_;
};

}  // namespace zelvo::kandrel
