#include "game/board/HealAllBonus.h"

#include "game/board/BoardManager.h"
#include "game/board/animations/BuzzAllController.h"
#include "game/board/animations/HealAllBuzzCompleteHandler.h"

namespace zelvo::kandrel {

namespace {
zelvo::Factory<HealAllBonus, 3> heal_all_bonus_factory;
}

// Every cell shakes, row by row from the top, and is healed when its own shake ends.
void HealAllBonus::apply(BoardManager& board, const CellList&) {
    board.add_controller(
        std::make_shared<BuzzAllController>(board, std::make_shared<HealAllBuzzCompleteHandler>()));
}

}  // namespace zelvo::kandrel
