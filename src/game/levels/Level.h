#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/plinth/Point.h"
#include "game/board/BoardLevel.h"
#include "game/board/CellGrid.h"
#include "game/board/GameEventsListener.h"
#include "game/board/LevelStat.h"
#include "game/board/animations/ControllerList.h"
#include "game/controls/PlayedLevel.h"
#include "game/descriptions/LevelDescription.h"
#include "game/session/RunningLevel.h"

namespace zelvo::io {
class IStream;
class OStream;
}  // namespace zelvo::io

namespace zelvo::plinth {
class BasicScreen;
class Control;
}  // namespace zelvo::plinth

namespace zelvo::kandrel {

class BackBoardControl;
class BoardControl;
class BoardManager;
class BouquetsControl;
class ButterflyManager;
class CellGenerator;
class CellOperationRules;
class CellSkin;
class CombsManager;
class DeadLimitControl;
class FlyCombController;
class FlyFlowersEffectLayer;
class Game;
class GameEvents;
class GameInactiveMode;
class GameSession;
class GameStatControl;
class GatherEffectController;
class GetGoldEffectController;
class LevelCompleteEffectControl;
class LevelTutorialChain;
class LivesControl;
class SelectBonusControl;
class StarExplosionControl;
struct BuyerRecord;

// One played level: its board, its running animations, its statistics, the managers that listen
// to the board and its HUD. It ages the flowers it hears turned, answers the game screen's
// questions (complete, failed, a screen due), builds and tears down its scene, slides the board
// in and out and keeps its state in the saved game. Each kind supplies the goal, the skin, the
// generator, the rules and its own controls.
class Level : public GameEventsListener,  // hears the moves on its board
              public BoardLevel,          // what its board calls
              public RunningLevel,        // what its session calls
              public PlayedLevel {        // what its HUD's controls and lessons read
public:
    // Where a flower may arrive in place of a removed one: per column, one flag per row.
    using ArrivalMask = std::vector<std::vector<bool>>;
    using Callback = std::function<void()>;

    // Builds the arrival mask from the description's board map and the managers, which join
    // the game's board events before the level does.
    Level(Game& game, const LevelDescription& description);
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;
    ~Level() override;

    // Ages the turned flower: ill at turns_to_ill, dead one turn later.
    void on_cell_rotated(BoardManager& board, const CellIndex& cell) override;
    // A dead flower taken off the board leaves the dead count.
    void on_cell_removed(BoardManager& board, const CellIndex& cell) override;
    // Sends the comb's picture to the buyer who ordered it.
    void on_comb(BoardManager& board, const std::shared_ptr<Comb>& comb, const CellList& cells) override;
    void on_butterfly_placed(BoardManager& board, const CellIndex& cell) override;

    // Whether a chained flower on this cell scores a flat single point.
    bool scores_single_point(const CellIndex& cell) override;
    // A screen the game should show while it waits; empty for none.
    virtual GameInactiveMode pending_screen(GameSession& session);
    // A tutorial screen that is due now, or null.
    virtual std::shared_ptr<zelvo::plinth::BasicScreen> start_tutorials(GameSession& session);
    virtual void create_effects(FlyFlowersEffectLayer& layer);
    // True turns every removal into one that holds the flower a moment without fading it.
    bool removal_kind_override(BoardManager& board, const CellIndex& cell) override;
    virtual bool pausable();
    // Fills a new level's board.
    void init_board() override = 0;
    virtual bool is_complete() = 0;
    // The dead-limit control is full.
    virtual bool is_failed();
    const CellOperationRules& rules() override = 0;
    // The kind's own step, after the board and the HUD.
    virtual void tick(float dt);
    virtual void create_bouquets_control(zelvo::plinth::Control& root);
    virtual void create_game_stat_control(zelvo::plinth::Control& root);
    virtual void create_select_bonus_control(zelvo::plinth::Control& root);
    virtual void create_lives_control(zelvo::plinth::Control& root);
    virtual void destroy_bouquets_control();
    virtual void destroy_game_stat_control();
    virtual void destroy_select_bonus_control();
    virtual void destroy_lives_control();
    virtual void create_level_controls(zelvo::plinth::Control& root) = 0;
    virtual void destroy_level_controls() = 0;
    virtual void start_end_effect(zelvo::plinth::Control& root, bool failed);
    // Advances the kind's end effect, by default the winning burst; false once it has stopped.
    virtual bool end_effect_running(float dt);
    // The board control moved while sliding in or out.
    virtual void board_moved(zelvo::plinth::Point position);
    // The level's record in the saved game. Writing lands the comb flights first, so the
    // buyers hold their coins in the saved records.
    virtual void write(zelvo::io::OStream& out);
    // A record whose sizes do not fit the level's board fails the stream.
    virtual void read(zelvo::io::IStream& in);

    // The HUD and the board on the screen's root; once until destroy_scene.
    void create_scene(zelvo::plinth::Control& root);
    void destroy_scene();
    void start_board_arrival();
    // One game step: the end callback, the animations, the board, the HUD, the kind's step,
    // then the board's slide.
    void update(float dt) override;
    // Starts the end effect; `callback` runs once it has stopped.
    void finish(zelvo::plinth::Control& root, Callback callback, bool failed);
    // Slides the board out; `callback` runs once it has left and the salutes are done.
    void leave_board(Callback callback);
    // A heal bonus revived a dead flower.
    void on_dead_healed() override;

    // What the board tells the game and counts into the statistics.
    GameEvents& listeners() override;
    void count_turn() override { stat_.add_turn(); }
    void count_comb() override { stat_.add_comb(); }
    void count_cascade(int32_t chains) override { stat_.update_max_avalanche(chains); }
    void count_butterfly() override { stat_.add_butterfly(); }

    CellGrid& cells() override { return cells_; }
    ControllerList& controllers() override { return controllers_; }
    LevelStat& stat() override { return stat_; }
    const LevelDescription& description() const { return description_; }
    const ArrivalMask& arrival_mask() const { return arrival_mask_; }
    // Whether the mask lets a flower arrive at the position; false outside it.
    bool arrival_allowed(const CellIndex& cell) const override;
    const std::string& location_name() const { return location_name_; }
    int32_t index() const { return index_; }
    // Null until the scene is built.
    DeadLimitControl* dead_limit_control() const { return dead_limit_control_.get(); }
    ButterflyManager& butterflies() const { return *butterflies_; }
    int32_t dead_count() const { return dead_count_; }
    void set_dead_count(int32_t count) { dead_count_ = count; }
    int32_t turns_to_ill() const { return turns_to_ill_; }
    int32_t dead_limit() const { return dead_limit_; }
    bool scene_built() const { return scene_built_; }
    // Buyers read from a saved game, waiting for the board to slide in; null for none.
    const std::vector<BuyerRecord>* saved_buyers() const { return saved_buyers_.get(); }

    // What the HUD's controls and the lessons read of the level.
    Game& game() const override { return *game_; }
    const CellSkin& skin() override = 0;
    const CellGrid& cells() const override { return cells_; }
    CellGenerator& generator() override = 0;
    CombsManager& combs_manager() const override { return *combs_; }
    // Null until the scene is built.
    BoardManager* board_manager() const override { return board_manager_.get(); }
    BoardControl* board_control() const override { return board_control_.get(); }
    BouquetsControl* bouquets_control() const override { return bouquets_control_.get(); }

protected:
    // Plays a game sound named by its key.
    static void play(const char* key);
    // Redraws a cell whose state changed, when the scene shows it.
    void refresh_view(const CellIndex& cell);
    // The goal kinds' win: the completion sound, the kind's flights still under way and its landing
    // bursts dropped, and the big burst of stars at the point, which is then the end effect.
    void start_win_burst(zelvo::plinth::Control& root, zelvo::plinth::Point at,
                         GatherEffectController* flights,
                         std::unique_ptr<StarExplosionControl>& landing_bursts);
    // The board's manager without building the scene, for a board run on its own.
    void set_board_manager(std::unique_ptr<BoardManager> manager);

private:
    // A copy: the levels file's cache may be rebuilt while the level runs.
    const LevelDescription description_;
    CellGrid cells_;
    ControllerList controllers_;
    Game* game_;
    ArrivalMask arrival_mask_;
    LevelStat stat_;
    std::string location_name_;
    int32_t index_;
    int32_t turns_to_ill_;
    int32_t dec_turns_;
    int32_t rotated_count_ = 0;
    int32_t dead_limit_;
    int32_t dead_count_ = 0;
    Callback end_callback_;
    Callback leave_callback_;
    std::unique_ptr<ButterflyManager> butterflies_;
    std::unique_ptr<CombsManager> combs_;
    std::unique_ptr<BoardManager> board_manager_;
    std::unique_ptr<LevelCompleteEffectControl> complete_effect_;
    std::unique_ptr<StarExplosionControl> win_burst_;
    std::unique_ptr<BackBoardControl> back_board_;
    std::unique_ptr<BoardControl> board_control_;
    std::unique_ptr<LivesControl> lives_control_;
    std::unique_ptr<BouquetsControl> bouquets_control_;
    std::unique_ptr<GameStatControl> game_stat_control_;
    std::unique_ptr<DeadLimitControl> dead_limit_control_;
    std::unique_ptr<SelectBonusControl> select_bonus_control_;
    std::unique_ptr<std::vector<BuyerRecord>> saved_buyers_;
    std::shared_ptr<FlyCombController> comb_flights_;
    std::shared_ptr<GetGoldEffectController> gold_flights_;
    std::unique_ptr<LevelTutorialChain> tutorials_;
    bool arriving_ = false;
    bool left_ = false;
    bool scene_built_ = false;

    void slide_in();
    void slide_out();
    void write_buyers(zelvo::io::OStream& out);
    void read_buyers(zelvo::io::IStream& in);
};

}  // namespace zelvo::kandrel
