#pragma once
#include <list>
#include <memory>

#include "game/board/CellIndex.h"
#include "game/board/animations/Controller.h"
#include "game/board/animations/Shake.h"

namespace zelvo::kandrel {

class BoardManager;
class BuzzCompleteHandler;

// Shakes every cell of the board, each row a little later than the one above, and tells the
// handler about each cell when its own shake ends. The views are held while they shake.
class BuzzAllController : public Controller {
public:
    BuzzAllController(BoardManager& board, std::shared_ptr<BuzzCompleteHandler> handler);
    void update(float dt) override;

private:
    struct Entry {
        Shake shake;
        CellIndex cell;
    };

    BoardManager& board_;
    std::shared_ptr<BuzzCompleteHandler> handler_;
    std::list<Entry> entries_;
};

}  // namespace zelvo::kandrel
