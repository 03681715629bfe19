#pragma once
#include "game/levels/ClearOverlayLevel.h"

namespace zelvo::kandrel {

// Won when no weed is left on the board.
class ClearWeedLevel : public ClearOverlayLevel {
public:
    ClearWeedLevel(Game& game, const LevelDescription& description);

protected:
    std::unique_ptr<HighlightOverlayControl> make_highlight(zelvo::plinth::Control& root) override;
    void on_taken() override;
};

}  // namespace zelvo::kandrel
