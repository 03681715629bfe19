#include "game/levels/ClearWebLevel.h"

#include "game/controls/HighlightWebControl.h"

namespace zelvo::kandrel {

ClearWebLevel::ClearWebLevel(Game& game, const LevelDescription& description)
    : ClearOverlayLevel(game, description, overlay_web, "root/tooltips/@clear_web_hint") {}

std::unique_ptr<HighlightOverlayControl> ClearWebLevel::make_highlight(zelvo::plinth::Control& root) {
    return std::make_unique<HighlightWebControl>(root, *this);
}

void ClearWebLevel::on_chain_taken() { play("/board/web_submit"); }

}  // namespace zelvo::kandrel
