#pragma once
#include <memory>

#include "game/board/CellSkin.h"
#include "game/board/SimpleBoardIniter.h"
#include "game/board/SimpleCellGenerator.h"
#include "game/board/SimpleCellOperationRules.h"
#include "game/controls/TimeControl.h"
#include "game/levels/Level.h"

namespace zelvo::plinth {
class ImagePushButton;
}

namespace zelvo::kandrel {

// The level of the survival game. It never completes: a clock runs down from the survival time,
// then the game's gold drains by one a second, and the level fails once no gold is left. The
// shop can be opened from the level; the bonus panel is rebuilt when it closes.
class SurvivalLevel : public Level {
public:
    SurvivalLevel(Game& game, const LevelDescription& description);
    ~SurvivalLevel() override;

    bool scores_single_point(const CellIndex& cell) override;
    // The shop, once per click on the shop button.
    GameInactiveMode pending_screen(GameSession& session) override;
    std::shared_ptr<zelvo::plinth::BasicScreen> start_tutorials(GameSession& session) override;
    bool pausable() override { return true; }
    void init_board() override;
    bool is_complete() override { return false; }
    // The dead-flower limit, or the clock run out with no gold left.
    bool is_failed() override;
    const CellSkin& skin() override { return skin_; }
    CellGenerator& generator() override { return generator_; }
    const CellOperationRules& rules() override { return rules_; }
    // The clock while it runs; after it, a gold a second.
    void tick(float dt) override;
    void create_lives_control(zelvo::plinth::Control& root) override;
    void destroy_lives_control() override;
    void create_level_controls(zelvo::plinth::Control& root) override;
    void destroy_level_controls() override;
    // Version 0, the base's record, the generator, the time left and the gold countdown.
    void write(zelvo::io::OStream& out) override;
    // Times that are no number, or a negative or impossibly long time left, fail the stream.
    void read(zelvo::io::IStream& in) override;

    float time_left() const { return time_left_; }
    float gold_countdown() const { return gold_countdown_; }
    const TimeControl& clock() const { return clock_; }
    // Null until the scene is built.
    zelvo::plinth::ImagePushButton* shop_button() const { return shop_button_.get(); }

private:
    // The old panel goes first, with any bonus it left armed on the board: its callbacks
    // point into it.
    void rebuild_select_bonus_control();

    CellSkin skin_;
    SimpleCellOperationRules rules_;
    SimpleCellGenerator generator_;
    SimpleBoardIniter initer_;
    zelvo::plinth::Control* root_ = nullptr;
    std::unique_ptr<zelvo::plinth::ImagePushButton> shop_button_;
    TimeControl clock_;
    bool kind_tutorial_checked_ = false;
    bool shop_requested_ = false;
    float time_left_;
    float gold_countdown_ = 1.0f;
};

}  // namespace zelvo::kandrel
