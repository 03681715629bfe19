#pragma once
#include "game/levels/ClearOverlayLevel.h"

namespace zelvo::kandrel {

// Won when no weed is left on the board.
class ClearWeedLevel : public ClearOverlayLevel {
public:
    ClearWeedLevel(Game& game, const LevelDescription& description);
    // After the base chain, the kind's lesson once the board has slid in.
    std::shared_ptr<zelvo::plinth::BasicScreen> start_tutorials(GameSession& session) override;

protected:
    std::unique_ptr<HighlightOverlayControl> make_highlight(zelvo::plinth::Control& root) override;
    void on_taken() override;
};

}  // namespace zelvo::kandrel
