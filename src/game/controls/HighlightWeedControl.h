#pragma once
#include "game/board/CellType.h"
#include "game/controls/HighlightOverlayControl.h"

namespace zelvo::kandrel {

// Blinks the weed left on the board.
class HighlightWeedControl : public HighlightOverlayControl {
public:
    HighlightWeedControl(zelvo::plinth::Control& root, PlayedLevel& level)
        : HighlightOverlayControl(root, level, overlay_weed, "root/weed_highlight/t", true) {}
};

}  // namespace zelvo::kandrel
