/*
 * Selects overlay_web for the shared overlay initialiser and adds no behaviour of its own.
 */
#pragma once
#include "game/board/OverlayBoardIniter.h"

namespace zelvo::kandrel {

class WebBoardIniter : public OverlayBoardIniter {
public:
    WebBoardIniter(const LevelDescription& description, CellGenerator& generator)
        : OverlayBoardIniter(description, generator, overlay_web) {}
};

}  // namespace zelvo::kandrel
