#pragma once
#include <memory>
#include <string>

#include "game/board/BonusCatalog.h"
#include "game/board/BonusInventory.h"
#include "game/board/GameEvents.h"
#include "game/session/GameStat.h"

namespace zelvo::kandrel {

class GameHolder;
class GameSession;
class Level;

// What of one game outlives a level: the board-event listeners, the statistics, the bonuses and
// the level in progress. Declared here with what the board, the combs and the bonuses reach.
class Game {
public:
    // The statistics join the listeners first; the holder points at this game.
    Game(const std::string& root, const std::string& name, GameSession* session);
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;
    ~Game();

    const std::shared_ptr<GameHolder>& holder() const { return holder_; }
    GameEvents& listeners() { return listeners_; }
    GameStat& stat() { return stat_; }
    BonusInventory& inventory() { return inventory_; }
    BonusCatalog& catalog() { return catalog_; }
    // None between levels.
    Level* level() const { return level_.get(); }
    const std::string& name() const { return name_; }

protected:
    std::shared_ptr<GameHolder> holder_;
    GameSession* session_;
    GameEvents listeners_;
    GameStat stat_;
    BonusInventory inventory_;
    BonusCatalog catalog_;
    // Destroyed before the statistics and the listener list it has joined.
    std::unique_ptr<Level> level_;
    std::string root_;
    std::string name_;
    std::string path_;
};

}  // namespace zelvo::kandrel
