#pragma once
#include <cstddef>
#include <map>

#include "framework/plinth/Point.h"
#include "game/board/animations/Controller.h"
#include "game/board/animations/Shake.h"

namespace zelvo::kandrel {

class BoardManager;
class CellView;

// Gives views a small nudge towards a point, one shake per view; a view an animation takes
// over is let go at once. It runs for the life of the board's selection.
class BuzzToSelController : public Controller {
public:
    explicit BuzzToSelController(BoardManager& board);
    // A shake already running on the view ends first; `target` is relative to the board origin.
    void shake(CellView& view, zelvo::plinth::Point target);
    void update(float dt) override;
    size_t size() const { return shakes_.size(); }

private:
    BoardManager& board_;
    std::map<const CellView*, Shake> shakes_;
};

}  // namespace zelvo::kandrel
