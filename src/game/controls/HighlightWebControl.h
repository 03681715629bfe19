#pragma once
#include "game/board/CellType.h"
#include "game/controls/HighlightOverlayControl.h"

namespace zelvo::kandrel {

// Blinks the web left on the board.
class HighlightWebControl : public HighlightOverlayControl {
public:
    HighlightWebControl(zelvo::plinth::Control& root, PlayedLevel& level)
        : HighlightOverlayControl(root, level, overlay_web, "root/web_highlight/t", false) {}
};

}  // namespace zelvo::kandrel
