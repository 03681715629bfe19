#pragma once
#include <memory>
#include <vector>

#include "game/board/CellGrid.h"
#include "game/board/GameEventsListener.h"
#include "game/controllers/ControllerList.h"
#include "game/levels/LevelStat.h"

namespace zelvo::kandrel {

class BoardManager;
class ButterflyManager;
class CellGenerator;
class CellOperationRules;
class CellSkin;
class CombsManager;
class Game;
struct LevelDescription;

// One played level: its board, its running animations, its statistics and the managers that
// listen to the board. Declared here with what the board mechanics call of it; each kind of
// level supplies the skin, the generator and the rules.
class Level : public GameEventsListener {
public:
    // Where a flower may arrive in place of a removed one: per column, one flag per row.
    using ArrivalMask = std::vector<std::vector<bool>>;

    // Builds the arrival mask from the description's board map and the managers, which join
    // the game's board events before the level does.
    Level(Game& game, const LevelDescription& description);
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;
    ~Level() override;

    // A dead flower taken off the board leaves the dead count.
    void on_cell_removed(BoardManager& board, const CellIndex& cell) override;

    // Whether a chained flower on this cell scores a flat single point.
    virtual bool scores_single_point(const CellIndex& cell);
    // True turns every removal into one that holds the flower a moment without fading it.
    virtual bool removal_kind_override(BoardManager& board, const CellIndex& cell);
    virtual const CellSkin& skin() = 0;
    virtual CellGenerator& generator() = 0;
    virtual const CellOperationRules& rules() = 0;

    CellGrid& cells() { return cells_; }
    ControllerList& controllers() { return controllers_; }
    Game& game() const { return *game_; }
    LevelStat& stat() { return stat_; }
    const ArrivalMask& arrival_mask() const { return arrival_mask_; }
    // Whether the mask lets a flower arrive at the position; false outside it.
    bool arrival_allowed(const CellIndex& cell) const;
    // Null until the scene is built.
    BoardManager* board_manager() const { return board_manager_.get(); }
    CombsManager& combs_manager() const { return *combs_; }
    ButterflyManager& butterflies() const { return *butterflies_; }
    int32_t dead_count() const { return dead_count_; }
    void set_dead_count(int32_t count) { dead_count_ = count; }
    // A heal bonus revived a dead flower.
    void on_dead_healed();

protected:
    const LevelDescription& description_;
    CellGrid cells_;
    ControllerList controllers_;
    Game* game_;
    ArrivalMask arrival_mask_;
    LevelStat stat_;
    int32_t dead_count_ = 0;
    std::unique_ptr<ButterflyManager> butterflies_;
    std::unique_ptr<CombsManager> combs_;
    std::unique_ptr<BoardManager> board_manager_;
};

}  // namespace zelvo::kandrel
