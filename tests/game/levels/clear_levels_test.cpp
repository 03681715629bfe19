// The clear web and clear weed levels played on small boards through the board control's
// pointer, on the virtual clock of the game step.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/plinth/Control.h"
#include "framework/plinth/SkinSettings.h"
#include "framework/plinth/TextSpot.h"
#include "framework/plinth/Tooltip.h"
#include "game/board/BoardManager.h"
#include "game/controls/BoardControl.h"
#include "game/controls/DeadLimitControl.h"
#include "game/controls/FlyFlowersEffectLayer.h"
#include "game/controls/HighlightOverlayControl.h"
#include "game/controls/ImageWithTextControl.h"
#include "game/controls/RemoveSpecialCellsProgressControl.h"
#include "game/controls/pointer.h"
#include "game/levels/ClearWebLevel.h"
#include "game/levels/ClearWeedLevel.h"
#include "game/memory_streams.h"
#include "game/support/sound_trace.h"
#include "game/support/test_level.h"
#include "level_skin.h"
#include "platform/system/crand.h"

using namespace zelvo::kandrel;
using kandrel::test::MemoryIn;
using kandrel::test::MemoryOut;
using kandrel::test::SoundTrace;
using kandrel::test::Words;
using zelvo::plinth::Point;

namespace {

constexpr float kClearStep = 0.033f;
// Between the two top cells and the first of the second row: a select turns them clockwise.
constexpr Point kFirstCorner{140, 80};

// A clearing level on a board picture, in its scene, with the board slid in.
struct ClearPlay {
    ClearPlay(const std::string& mode, const std::string& picture, int dead_limit = 5,
              int turns_to_ill = 10) {
        platform::CSrand(7);
        zelvo::plinth::set_screen_size({800, 600});
        const CellGrid grid = kandrel::test::GridFromPicture(picture);
        description.board = kandrel::test::BoardMapOf(grid);
        description.board.position = {100, 50};
        description.board.dimensions = {400, 300};
        description.flowers_set = "test";
        description.skin_size_set = "test_size";
        description.flowers_count = 5;
        description.mode = mode;
        description.dead_limit = dead_limit;
        description.turns_to_ill = turns_to_ill;
        std::unique_ptr<ClearOverlayLevel> made;
        if (mode == "clear_web")
            made = std::make_unique<ClearWebLevel>(game, description);
        else
            made = std::make_unique<ClearWeedLevel>(game, description);
        level = made.get();
        restore(grid);
        game.set_level(std::move(made));
        level->create_scene(root);
        level->create_effects(layer);
        level->start_board_arrival();
        run(1.0f);
    }

    // The board as a continued game brings it: the overlays on it are all the level has.
    void restore(const CellGrid& grid) {
        level->cells() = grid;
        int overlays = 0;
        for (int r = 0; r < grid.height(); ++r) {
            for (int c = 0; c < grid.width(); ++c) {
                if (grid.at(c, r).flags() != 0 && grid.at(c, r).overlay() == level->overlay()) ++overlays;
            }
        }
        MemoryOut generator;
        level->generator().write(generator.out);
        MemoryOut record;
        level->write(record.out);
        std::string bytes = record.bytes();
        bytes.replace(bytes.size() - generator.bytes().size() - 8, 8, Words({overlays, overlays}));
        MemoryIn in(bytes);
        level->read(in.in);
        ASSERT_TRUE(in.in.good());
    }

    void run(float seconds) {
        for (float t = 0; t < seconds; t += kClearStep) game.tick(kClearStep);
    }
    // Steps until the condition holds; false when it still does not after `limit` seconds.
    template <class Condition>
    bool run_until(Condition condition, float limit = 5.0f) {
        for (float t = 0; t < limit; t += kClearStep) {
            if (condition()) return true;
            game.tick(kClearStep);
        }
        return condition();
    }
    // Turns the three cells at the corner, as the player's press does.
    void turn(Point corner = kFirstCorner) {
        BoardControl& board = *level->board_control();
        pointer.move_to(board, corner);
        EXPECT_FALSE(pointer.select(board));
    }
    std::string picture() const { return kandrel::test::PictureOf(level->cells()); }
    std::string hint() const {
        auto tooltip = std::dynamic_pointer_cast<zelvo::plinth::Tooltip>(level->progress()->tooltip());
        if (!tooltip) return "";
        return static_cast<ImageWithTextControl*>(tooltip->content())->text().text();
    }

    kandrel::test::LevelSkin skin;
    kandrel::test::TestGame game;
    LevelDescription description;
    ClearOverlayLevel* level = nullptr;
    zelvo::plinth::Control root;
    FlyFlowersEffectLayer layer;
    kandrel::test::Pointer pointer;
};

}  // namespace

TEST(ClearLevels, AChainOfWebsCompletesTheLevelOnceTheirFlightsHaveLanded) {
    SoundTrace sounds;
    ClearPlay play("clear_web", "1B 2 1B 3\n 1B 4 5 6");
    EXPECT_EQ(play.level->remaining(), 3);
    EXPECT_EQ(play.level->progress()->total(), 3);
    EXPECT_EQ(play.level->progress()->done(), 0);
    EXPECT_EQ(play.hint(), "3 webs");
    EXPECT_FALSE(play.level->is_complete());
    EXPECT_FALSE(play.level->is_failed());

    play.turn();
    ASSERT_TRUE(play.run_until([&] { return sounds.count("/board/web_submit") == 1; }));
    // The chain took its three webs at once; they still fly to the gauge.
    EXPECT_EQ(play.level->cells().at(0, 0).overlay(), overlay_none);
    EXPECT_EQ(play.level->remaining(), 3);
    EXPECT_FALSE(play.level->is_complete());

    play.run(3.0f);
    EXPECT_EQ(sounds.count("/board/gather_flowers_detonate"), 3);
    EXPECT_EQ(play.level->remaining(), 0);
    EXPECT_EQ(play.level->progress()->done(), 3);
    EXPECT_EQ(play.level->progress()->fill_height(), kandrel::test::LevelSkin::kGaugeHeight);
    EXPECT_EQ(play.hint(), "0 webs");
    EXPECT_TRUE(play.level->is_complete());
    EXPECT_EQ(sounds.count("/board/web_submit"), 1) << "the removed cells are not taken again";

    // The end effect bursts at the gauge, drops it, and the callback waits for the burst.
    int ended = 0;
    play.level->finish(
        play.root, [&] { ++ended; }, false);
    EXPECT_EQ(play.level->progress(), nullptr);
    EXPECT_EQ(sounds.count("/board/gather_flowers_level_complete"), 1);
    play.game.tick(kClearStep);
    EXPECT_EQ(ended, 0);
    play.run(3.0f);
    EXPECT_EQ(ended, 1);
}

TEST(ClearLevels, TurnedFlowersDieUntilTheDeadLimitFailsTheLevel) {
    SoundTrace sounds;
    // No three in a row however the first corner turns.
    ClearPlay play("clear_web", "0B 1 2 3\n 4 2B 0 1", 2, 1);
    EXPECT_EQ(play.level->remaining(), 2);
    play.turn();
    play.run(0.5f);
    EXPECT_EQ(play.picture(), "4i 0iB 2 3\n 1i 2B 0 1\n");
    EXPECT_FALSE(play.level->is_failed());
    play.turn();
    play.run(1.0f);
    // The dying web cell gives up its web; the limit of two is reached.
    EXPECT_EQ(play.picture(), "1d 4d 2 3\n 0d 2B 0 1\n");
    EXPECT_EQ(play.level->dead_count(), 3);
    EXPECT_EQ(play.level->dead_limit_control()->current(), 2);
    EXPECT_TRUE(play.level->is_failed());
    EXPECT_EQ(sounds.count("/board/web_submit"), 0) << "only a chain sounds";
    EXPECT_EQ(play.level->remaining(), 1);
    EXPECT_EQ(play.level->progress()->done(), 1);
    EXPECT_EQ(play.hint(), "1 webs");
    EXPECT_FALSE(play.level->is_complete());

    // A failed level has no end effect: the callback runs at the next step.
    int ended = 0;
    play.level->finish(
        play.root, [&] { ++ended; }, true);
    EXPECT_NE(play.level->progress(), nullptr);
    play.game.tick(kClearStep);
    EXPECT_EQ(ended, 1);
}

TEST(ClearLevels, WeedSoundsPerWeedAndWebOncePerChain) {
    for (const char* mode : {"clear_web", "clear_weed"}) {
        SCOPED_TRACE(mode);
        SoundTrace sounds;
        const bool web = std::string(mode) == "clear_web";
        // Weed holds its flower in place: the turned corner has none.
        ClearPlay play(mode, web ? "1 2 1B 1B\n 3 4 5B 6" : "1 2 1W 1W\n 3 4 5W 6");
        play.turn();
        ASSERT_TRUE(play.run_until([&] { return play.level->cells().at(3, 0).overlay() == overlay_none; }));
        EXPECT_EQ(sounds.count("/board/web_submit"), web ? 1 : 0);
        EXPECT_EQ(sounds.count("/board/weed_submit"), web ? 0 : 2);
        play.run(3.0f);
        EXPECT_EQ(play.level->remaining(), 1);
        EXPECT_EQ(play.level->progress()->done(), 2);
        EXPECT_FALSE(play.level->is_complete());
    }
}

TEST(ClearLevels, FewOverlaysBlinkUntilAPressRestartsTheWait) {
    SoundTrace sounds;
    // Fifteen webs do not blink; the chain leaves twelve.
    ClearPlay play("clear_web", "1B 2B 1B 3B 0B\n 1B 4B 0B 3B 4B\n2B 3B 4B 0B 2B");
    HighlightOverlayControl& highlight = *play.level->highlight();
    EXPECT_FALSE(highlight.running());
    play.turn();
    ASSERT_TRUE(play.run_until([&] { return highlight.running(); }));
    EXPECT_EQ(play.level->remaining(), 14) << "the first web to land starts it";
    EXPECT_EQ(highlight.period(), 3.0f);
    float waited = 0;
    for (; highlight.animation_count() == 0 && waited < 5.0f; waited += kClearStep)
        play.game.tick(kClearStep);
    EXPECT_NEAR(waited, 3.0f, 2 * kClearStep);
    EXPECT_EQ(sounds.count("/board/highlight_cells"), 1);
    // One blink on every web left.
    EXPECT_EQ(play.level->remaining(), 12);
    EXPECT_EQ(highlight.animation_count(), 12);

    // A press clears the blinks and restarts the wait; it still reaches the board.
    EXPECT_FALSE(play.pointer.select_at(highlight, {300, 100}));
    EXPECT_EQ(highlight.animation_count(), 0);
    EXPECT_EQ(highlight.countdown(), 3.0f);
}

TEST(ClearLevels, AGaugeWithNothingToClearIsFullAndTheLevelComplete) {
    ClearPlay play("clear_web", "0 1 2\n 3 4 0");
    EXPECT_EQ(play.level->progress()->total(), 0);
    EXPECT_EQ(play.level->progress()->fill_height(), kandrel::test::LevelSkin::kGaugeHeight);
    EXPECT_TRUE(play.level->is_complete());
}

TEST(ClearLevels, SavedCountsThatDoNotFitTheBoardFailTheRead) {
    ClearPlay play("clear_weed", "0W 1 2\n 3 4W 0");
    MemoryOut saved;
    play.level->write(saved.out);
    const std::string good = saved.bytes();
    MemoryOut generator;
    play.level->generator().write(generator.out);
    const size_t counts = good.size() - generator.bytes().size() - 8;
    struct Case {
        int remaining, total;
        bool good;
    };
    const Case cases[] = {{2, 2, true},  {2, 5, true},    {1, 2, false},
                          {3, 2, false}, {-1, -1, false}, {7, 7, false}};
    for (const Case& c : cases) {
        std::string bytes = good;
        bytes.replace(counts, 8, Words({c.remaining, c.total}));
        MemoryIn in(bytes);
        play.level->read(in.in);
        EXPECT_EQ(in.in.good(), c.good) << c.remaining << " of " << c.total;
    }
}
