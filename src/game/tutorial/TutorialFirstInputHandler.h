#pragma once
#include <functional>

#include "framework/plinth/Control.h"
#include "game/board/CellIndex.h"
#include "game/tutorial/TutorialFirstScreen.h"

namespace zelvo::kandrel {

class BoardControl;

// The first-game tutorial's filter over the board: it takes every cursor event before the board
// does and passes on only the moves the lesson allows, so no other flower can be turned.
class TutorialFirstScreen::InputHandler : public zelvo::plinth::Control {
public:
    struct Rect {
        int x0 = 0;
        int y0 = 0;
        int x1 = 0;
        int y1 = 0;
    };

    InputHandler(zelvo::plinth::Control& parent, BoardControl& board);

    void set_tracking(bool tracking) { tracking_ = tracking; }
    bool tracking() const { return tracking_; }
    void set_left_triangle(CellSet cells) { left_ = std::move(cells); }
    void set_right_triangle(CellSet cells) { right_ = std::move(cells); }
    void set_click(Rect rect, std::function<void()> callback) {
        click_rect_ = rect;
        click_ = std::move(callback);
    }
    void clear_click() { click_ = nullptr; }

    zelvo::plinth::EventResult accepts(zelvo::plinth::events::Event& event) override;
    zelvo::plinth::EventResult handle(zelvo::plinth::events::Event& event) override;

private:
    // The board's selected triangle is exactly these cells.
    bool selection_matches(const CellSet& triangle) const;
    bool in_click_rect(zelvo::plinth::Point point) const;

    BoardControl& board_;
    bool tracking_ = false;
    CellSet left_;
    CellSet right_;
    Rect click_rect_;
    std::function<void()> click_;
};

}  // namespace zelvo::kandrel
