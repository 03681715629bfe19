#pragma once
#include "game/board/CellIndex.h"

namespace zelvo::kandrel {

class BoardManager;

// Heals the flower of one cell when its shake ends: its age starts over and an ill flower (and
// with `revive_dead` a dead one) is well again. Answers whether a dead flower was revived. An
// empty cell holds no flower to heal, whatever state its record still shows.
bool heal_cell(BoardManager& board, const CellIndex& at, bool revive_dead);

}  // namespace zelvo::kandrel
