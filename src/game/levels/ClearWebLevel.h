#pragma once
#include "game/levels/ClearOverlayLevel.h"

namespace zelvo::kandrel {

// Won when no web is left on the board.
class ClearWebLevel : public ClearOverlayLevel {
public:
    ClearWebLevel(Game& game, const LevelDescription& description);

protected:
    std::unique_ptr<HighlightOverlayControl> make_highlight(zelvo::plinth::Control& root) override;
    // A chain sounds once however many webs it held.
    void on_chain_taken() override;
};

}  // namespace zelvo::kandrel
