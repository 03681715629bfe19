// The level's scene on a screen's root: built once, the board sliding in and out, the buyers
// waiting for the board, and the dead limit.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/plinth/Control.h"
#include "framework/plinth/SkinSettings.h"
#include "game/board/Comb.h"
#include "game/board/CombsManager.h"
#include "game/board/SmallComb.h"
#include "game/controls/BoardControl.h"
#include "game/controls/BouquetsControl.h"
#include "game/controls/BuyerRecord.h"
#include "game/controls/DeadLimitControl.h"
#include "game/controls/FlyFlowersEffectLayer.h"
#include "game/memory_streams.h"
#include "game/support/sound_trace.h"
#include "game/support/test_level.h"
#include "level_skin.h"
#include "platform/system/crand.h"

using namespace zelvo::kandrel;
using kandrel::test::MemoryIn;
using kandrel::test::MemoryOut;
using kandrel::test::TestLevel;
using zelvo::plinth::Point;

namespace {

constexpr float kStep = 0.033f;

// Notes where the board control was each time it moved.
class SlideLevel : public TestLevel {
public:
    using TestLevel::TestLevel;
    void board_moved(Point position) override { moves_ += std::to_string(position.x) + " "; }
    std::string moves_;
};

// A test level of a board picture with the skin its scene reads.
struct Scene {
    explicit Scene(const std::string& picture, int dead_limit = 3, int combs = 0) {
        platform::CSrand(4);
        zelvo::plinth::set_screen_size({800, 600});
        const CellGrid grid = kandrel::test::GridFromPicture(picture);
        description.board = kandrel::test::BoardMapOf(grid);
        description.flowers_count = 5;
        description.turns_to_ill = 10;
        description.dead_limit = dead_limit;
        description.combs = combs;
        remake(grid);
    }
    void remake(const CellGrid& grid) {
        auto made = std::make_unique<SlideLevel>(game, description);
        level = made.get();
        level->cells() = grid;
        game.set_level(std::move(made));
    }
    void run(float seconds) {
        for (float t = 0; t < seconds; t += kStep) game.tick(kStep);
    }

    kandrel::test::LevelSkin skin;
    kandrel::test::TestGame game;
    LevelDescription description;
    SlideLevel* level = nullptr;
    zelvo::plinth::Control root;
    FlyFlowersEffectLayer layer;
};

}  // namespace

TEST(LevelScene, IsBuiltOnceAndTornDownOnce) {
    Scene scene("0 1 2\n 3 4 0");
    Level& level = *scene.level;
    level.destroy_scene();  // none yet: nothing happens
    EXPECT_EQ(level.board_manager(), nullptr);
    level.create_scene(scene.root);
    BoardManager* board = level.board_manager();
    DeadLimitControl* dead = level.dead_limit_control();
    ASSERT_NE(board, nullptr);
    level.create_scene(scene.root);
    EXPECT_EQ(level.board_manager(), board);
    EXPECT_EQ(level.dead_limit_control(), dead);
    // Hidden off screen at the right until the board arrives.
    EXPECT_FALSE(level.board_control()->is_visible());
    EXPECT_EQ(level.board_control()->position(), (Point{800, 50}));
    level.destroy_scene();
    EXPECT_EQ(level.board_manager(), nullptr);
    EXPECT_EQ(level.board_control(), nullptr);
    EXPECT_FALSE(level.is_failed()) << "no dead limit without the scene";
    level.destroy_scene();
}

TEST(LevelScene, TheBoardSlidesInAndLeavesBeforeTheCallback) {
    kandrel::test::SoundTrace sounds;
    Scene scene("0 1 2\n 3 4 0");
    SlideLevel& level = *scene.level;
    level.create_scene(scene.root);
    level.start_board_arrival();
    EXPECT_EQ(sounds.keys, "/board/board_arrive ");
    EXPECT_TRUE(level.board_control()->is_visible());
    scene.run(0.5f);
    // 100 pixels a step until past the board's origin, then back at the origin.
    EXPECT_EQ(level.moves_, "700 600 500 400 300 200 100 100 ");
    EXPECT_EQ(level.board_control()->position(), (Point{100, 50}));

    level.moves_.clear();
    int left = 0;
    level.leave_board([&] { ++left; });
    scene.run(0.5f);
    EXPECT_EQ(level.moves_.substr(0, 12), "150 200 250 ");
    EXPECT_EQ(level.board_control()->position().x, 800);
    // The salutes of the complete effect end before the callback runs.
    for (float t = 0; t < 30 && left == 0; t += kStep) scene.game.tick(kStep);
    EXPECT_EQ(left, 1);
    scene.run(1.0f);
    EXPECT_EQ(left, 1);
}

TEST(LevelScene, ADeadLimitOfZeroFailsAtTheFirstCheck) {
    Scene scene("0 1 2\n 3 4 0", 0);
    EXPECT_FALSE(scene.level->is_failed());
    scene.level->create_scene(scene.root);
    EXPECT_TRUE(scene.level->is_failed());
}

TEST(LevelScene, SavedBuyersWaitForTheBoardToArrive) {
    Scene scene("0 1 2\n 3 4 0", 3, 2);
    scene.level->create_scene(scene.root);
    scene.level->create_effects(scene.layer);
    // The budget allows an offer: the buyers are written even with every place empty.
    ASSERT_NE(scene.level->bouquets_control(), nullptr);
    std::vector<BuyerRecord> buyers(3);
    buyers[1].picture_key = "root/buyers/buyer_4";
    buyers[1].coins = 12;
    scene.level->bouquets_control()->restore(buyers);
    MemoryOut saved;
    scene.level->write(saved.out);

    const CellGrid grid = scene.level->cells();
    scene.remake(grid);
    MemoryIn in(saved.bytes());
    scene.level->read(in.in);
    ASSERT_TRUE(in.in.good());
    ASSERT_NE(scene.level->saved_buyers(), nullptr);
    EXPECT_EQ(scene.level->saved_buyers()->size(), 3u);
    scene.level->create_scene(scene.root);
    BouquetsControl& control = *scene.level->bouquets_control();
    EXPECT_FALSE(control.has_buyer());
    scene.level->start_board_arrival();
    scene.game.tick(kStep);
    EXPECT_FALSE(control.has_buyer()) << "still sliding in";
    scene.run(0.5f);
    EXPECT_TRUE(control.has_buyer());
    EXPECT_EQ(control.save()[1].coins, 12);
    EXPECT_EQ(scene.level->saved_buyers(), nullptr);
}

TEST(LevelScene, WithoutABudgetOrBuyersNoneAreWritten) {
    Scene scene("0 1 2\n 3 4 0", 3, 0);
    scene.level->create_scene(scene.root);
    EXPECT_EQ(scene.level->bouquets_control(), nullptr);
    MemoryOut saved;
    scene.level->write(saved.out);
    EXPECT_EQ(saved.bytes().back(), '\0');
}
