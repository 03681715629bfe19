#pragma once

namespace zelvo::kandrel {

class BoardControl;
class BoardManager;
class BouquetsControl;
class CellGenerator;
class CellGrid;
class CellSkin;
class CombsManager;
class Game;

// The level in play as its HUD's controls and its lessons see it: the board they draw over and
// point at, and what the buyers order from and pay into. The level kinds are built above them.
class PlayedLevel {
public:
    virtual ~PlayedLevel() = default;

    virtual Game& game() const = 0;
    virtual const CellSkin& skin() = 0;
    virtual const CellGrid& cells() const = 0;
    virtual CellGenerator& generator() = 0;
    virtual CombsManager& combs_manager() const = 0;
    // Null until the scene is built.
    virtual BoardManager* board_manager() const = 0;
    virtual BoardControl* board_control() const = 0;
    virtual BouquetsControl* bouquets_control() const = 0;
};

// The board has slid in: its control stands at the skin's board origin.
bool board_in_place(PlayedLevel& level);

}  // namespace zelvo::kandrel
