/*
 * Selects overlay_weed for the shared overlay initialiser and adds no behaviour of its own.
 */
#pragma once
#include "game/board/OverlayBoardIniter.h"

namespace zelvo::kandrel {

class WeedBoardIniter : public OverlayBoardIniter {
public:
    WeedBoardIniter(const LevelDescription& description, CellGenerator& generator)
        : OverlayBoardIniter(description, generator, overlay_weed) {}
};

}  // namespace zelvo::kandrel
