#pragma once
#include "game/levels/ClearOverlayLevel.h"

namespace zelvo::kandrel {

// Won when no web is left on the board.
class ClearWebLevel : public ClearOverlayLevel {
public:
    ClearWebLevel(Game& game, const LevelDescription& description);
    // After the base chain, the kind's lesson once the board has slid in.
    std::shared_ptr<zelvo::plinth::BasicScreen> start_tutorials(GameSession& session) override;

protected:
    std::unique_ptr<HighlightOverlayControl> make_highlight(zelvo::plinth::Control& root) override;
    // A chain sounds once however many webs it held.
    void on_chain_taken() override;
};

}  // namespace zelvo::kandrel
