#pragma once
#include <memory>
#include <string>

#include "engine/graphics/SharedImage.h"
#include "framework/plinth/BasicScreen.h"
#include "framework/plinth/Control.h"
#include "game/board/CellIndex.h"
#include "game/screens/AdventureStartLevelPushScreenEffect.h"
#include "game/screens/NonModalFaderPushScreenEffect.h"

namespace zelvo::kandrel {

class BoardManager;
class FloatPointsControl;
class FlyFlowersEffectLayer;
class GameInactiveMode;
class GameMenuScreen;
class GameOverScreen;
class GameSession;
class Level;
class LevelFailedScreen;
class LevelStatScreen;
class MenuButton;
class MessageScreen;
class PauseScreen;

// The screen one level is played on. It builds the level's scene on its root, advances the game
// each step while nothing covers it, waits for the level's end to play out, and then runs what
// follows: the statistics, the failure or the game-over screen, and the way back to the map.
class GameScreen : public plinth::BasicScreen {
public:
    // Takes every key press to read the cheat keys and Space; never claims one.
    class InputHandler : public plinth::Control {
    public:
        static constexpr int kSpaceKey = 0x20;
        static constexpr int kCtrlKey = 0x11;
        static constexpr int kGKey = 0x47;
        static constexpr int kF11Key = 0x7A;
        static constexpr int kCheatGold = 100;

        InputHandler(plinth::Control& parent, GameScreen* screen);
        plinth::EventResult accepts(plinth::events::Event& event) override;
        plinth::EventResult handle(plinth::events::Event& event) override;

    private:
        GameScreen* screen_;
    };

    explicit GameScreen(GameSession& session);
    ~GameScreen() override;

    void suppress_push_effect() { no_push_effect_ = true; }
    AdventureStartLevelPushScreenEffect& start_level_effect() { return start_level_effect_; }

    void on_activated() override;
    void on_calculate() override;
    void on_escape() override { open_game_menu(); }
    void draw(Plinth::Graphics& g) override;
    plinth::PushScreenEffect* create_push_effect() override;

    void open_game_menu();
    void pause();
    // Asked before a move that turns an ill flower: the turn waits for the player's answer.
    bool confirm_rotate_ill(BoardManager& board, const CellList& cells);

    bool paused() const { return paused_; }

private:
    void build_scene();
    void check_complete();
    // Starts the level's end effect when the end is first seen; true once the board is idle and
    // the effect has reported.
    bool end_played_out(Level& level, bool seen, bool& detected, bool& effect_done, bool failed);
    void check_failed();
    // Arrivals, falls, removals or floating points still on the board.
    bool board_busy() const;
    void tear_down_scene();
    void on_level_complete();
    void on_level_failed();
    void close_result_screens();
    // This screen and the map under it leave together.
    void pop_with_map();

    GameSession& session_;
    // The level whose scene this screen built, until it tears it down: a screen made for the
    // next level may already have built that level's scene when this one goes.
    Level* scene_level_ = nullptr;
    Plinth::SharedImageHandle background_;
    Plinth::SharedImageHandle decor_;
    float dt_;
    bool no_push_effect_ = false;
    bool cheat_complete_ = false;
    bool cheat_fail_ = false;
    std::shared_ptr<InputHandler> input_handler_;
    std::unique_ptr<LevelStatScreen> stat_screen_;
    std::unique_ptr<LevelFailedScreen> failed_screen_;
    std::unique_ptr<GameOverScreen> game_over_screen_;
    std::unique_ptr<GameMenuScreen> menu_screen_;
    std::unique_ptr<MessageScreen> message_screen_;
    std::shared_ptr<plinth::BasicScreen> tutorial_screen_;
    std::shared_ptr<GameInactiveMode> inactive_mode_;
    std::unique_ptr<PauseScreen> pause_screen_;
    bool running_ = true;
    bool first_step_done_ = false;
    bool finished_ = false;
    bool complete_detected_ = false;
    bool failed_detected_ = false;
    bool complete_effect_done_ = false;
    bool fail_effect_done_ = false;
    bool leave_started_ = false;
    // The board has left: set inside the level's own step, acted on once that step is over,
    // because what follows deletes the level.
    bool leave_done_ = false;
    bool paused_ = false;
    AdventureStartLevelPushScreenEffect start_level_effect_;
    NonModalFaderPushScreenEffect fade_effect_;
    std::unique_ptr<MenuButton> menu_button_;
    std::unique_ptr<FloatPointsControl> float_points_;
    std::unique_ptr<FlyFlowersEffectLayer> fly_layer_;
    std::string completed_location_;
    bool more_levels_ = false;
    bool pop_pending_ = false;
};

}  // namespace zelvo::kandrel
