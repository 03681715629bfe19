#include "game/controls/PlayedLevel.h"

#include "game/board/CellSkin.h"
#include "game/controls/BoardControl.h"

namespace zelvo::kandrel {

bool board_in_place(PlayedLevel& level) {
    const BoardControl* control = level.board_control();
    // Only x is compared, so height doesn't matter; a board control not yet built counts as not in
    // place.
    return control && control->position().x == level.skin().board_origin().x;
}

}  // namespace zelvo::kandrel
