#include "game/levels/ClearWeedLevel.h"

#include "game/controls/HighlightWeedControl.h"

namespace zelvo::kandrel {

ClearWeedLevel::ClearWeedLevel(Game& game, const LevelDescription& description)
    : ClearOverlayLevel(game, description, overlay_weed, "root/tooltips/@clear_weed_hint") {}

std::unique_ptr<HighlightOverlayControl> ClearWeedLevel::make_highlight(zelvo::plinth::Control& root) {
    return std::make_unique<HighlightWeedControl>(root, *this);
}

void ClearWeedLevel::on_taken() { play("/board/weed_submit"); }

}  // namespace zelvo::kandrel
