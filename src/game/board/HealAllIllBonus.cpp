#include "game/board/HealAllIllBonus.h"

#include "game/board/BoardManager.h"
#include "game/board/animations/BuzzAllController.h"
#include "game/board/animations/HealIllBuzzCompleteHandler.h"

namespace zelvo::kandrel {

namespace {
zelvo::Factory<HealAllIllBonus, 3> heal_all_ill_bonus_factory;
}

// Every cell shakes, row by row from the top, and is healed when its own shake ends.
void HealAllIllBonus::apply(BoardManager& board, const CellList&) {
    board.add_controller(
        std::make_shared<BuzzAllController>(board, std::make_shared<HealIllBuzzCompleteHandler>()));
}

}  // namespace zelvo::kandrel
