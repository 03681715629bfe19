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
#include "game/controls/BouquetsBuyer.h"
#include "game/controls/BuyerBalloon.h"
#include "game/controls/pointer.h"
#include "engine/widgets/Widget.h"
#include "game/memory_streams.h"
#include "game/support/sound_trace.h"
#include "game/support/program_folder.h"
#include "game/support/test_level.h"
#include "level_skin.h"
#include "support/test_env.h"
#include "platform/system/crand.h"

using namespace zelvo::kandrel;
using kandrel::test::MemoryIn;
using kandrel::test::MemoryOut;
using kandrel::test::TestLevel;
using zelvo::plinth::Point;

namespace {

// Seconds per tick, about thirty ticks a second. The pixel positions expected below are counted in
// these steps.
constexpr float kStep = 0.033f;

// Notes where the board control was each time it moved.
class SlideLevel : public TestLevel {
public:
    using TestLevel::TestLevel;
    // Appends x and a space, so a slide becomes one string such as "700 600 " that a test can
    // compare whole.
    void board_moved(Point position) override { moves_ += std::to_string(position.x) + " "; }
    // A comb found flies to its buyer, as in every level.
    void on_comb(BoardManager& board, const std::shared_ptr<Comb>& comb, const CellList& cells) override {
        // Naming Level here calls its handler directly and passes over whatever TestLevel has in
        // between.
        Level::on_comb(board, comb, cells);
    }
    std::string moves_;
};

// A test level of a board picture with the skin its scene reads.
struct Scene {
    // The screen size and the whole description are set before remake, since the level is
    // constructed from the description and the board later waits at the screen's right edge.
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
    // Ownership goes to the game, so the raw pointer is taken before the move. The previous level
    // is replaced, and pointers or references into it must not be used afterwards.
    void remake(const CellGrid& grid) {
        auto made = std::make_unique<SlideLevel>(game, description);
        level = made.get();
        level->cells() = grid;
        game.set_level(std::move(made));
    }
    // A new level on the same board reads what the old one wrote.
    bool reload(const std::string& bytes) {
        // Has to be a copy: remake takes the grid by reference, and the old level that holds these
        // cells is replaced inside it.
        const CellGrid grid = level->cells();
        remake(grid);
        MemoryIn in(bytes);
        level->read(in.in);
        // A record that does not fit shows up here as a failed stream.
        return in.in.good();
    }
    // Rounds up to whole ticks: 0.5 seconds gives 16, the last starting at about 0.495.
    void run(float seconds) {
        for (float t = 0; t < seconds; t += kStep) game.tick(kStep);
    }

    kandrel::test::LevelSkin skin;
    kandrel::test::TestGame game;
    LevelDescription description;
    // Not owned. It points into the game and changes with each remake.
    SlideLevel* level = nullptr;
    // The root and the layer are declared after the game, so they are destroyed before it and
    // before the level it owns.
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
    // A second call must keep the existing controls, which the two pointer comparisons below
    // confirm.
    level.create_scene(scene.root);
    EXPECT_EQ(level.board_manager(), board);
    EXPECT_EQ(level.dead_limit_control(), dead);
    // Hidden off screen at the right until the board arrives.
    EXPECT_FALSE(level.board_control()->is_visible());
    // 800 is the screen's width and 50 the height at which the board will rest.
    EXPECT_EQ(level.board_control()->position(), (Point{800, 50}));
    level.destroy_scene();
    EXPECT_EQ(level.board_manager(), nullptr);
    EXPECT_EQ(level.board_control(), nullptr);
    EXPECT_FALSE(level.is_failed()) << "no dead limit without the scene";
    // Repeating the teardown must be harmless, as it was before the first scene.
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
    // Sixteen ticks are more than the slide needs. From 800, seven steps reach 100; the eighth
    // would reach 0, so it is put back to 100, which is why 100 is noted twice.
    scene.run(0.5f);
    // 100 pixels a step until past the board's origin, then back at the origin.
    EXPECT_EQ(level.moves_, "700 600 500 400 300 200 100 100 ");
    EXPECT_EQ(level.board_control()->position(), (Point{100, 50}));

    level.moves_.clear();
    int left = 0;
    // Counts its calls, so the test can tell a callback that never comes from one that comes
    // twice.
    level.leave_board([&] { ++left; });
    scene.run(0.5f);
    // Leaving goes 50 pixels a step. The 700 pixels from 100 to 800 take 14 steps, which fit in
    // the 16 ticks just run.
    EXPECT_EQ(level.moves_.substr(0, 12), "150 200 250 ");
    EXPECT_EQ(level.board_control()->position().x, 800);
    // The salutes of the complete effect end before the callback runs.
    for (float t = 0; t < 30 && left == 0; t += kStep) scene.game.tick(kStep);
    EXPECT_EQ(left, 1);
    // Another second of ticks would expose a callback that is repeated.
    scene.run(1.0f);
    EXPECT_EQ(left, 1);
}

TEST(LevelScene, ADeadLimitOfZeroFailsAtTheFirstCheck) {
    Scene scene("0 1 2\n 3 4 0", 0);
    // Without a scene there is no dead limit to check, so even zero does not fail yet.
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
    // One record per place. The first and last stay empty, so the test also covers a buyer keeping
    // its place.
    std::vector<BuyerRecord> buyers(3);
    buyers[1].picture_key = "root/buyers/buyer_4";
    buyers[1].coins = 12;
    scene.level->bouquets_control()->restore(buyers);
    MemoryOut saved;
    scene.level->write(saved.out);

    // The bytes go into a new level that has no scene yet, so the buyers can only be held, not
    // shown.
    ASSERT_TRUE(scene.reload(saved.bytes()));
    ASSERT_NE(scene.level->saved_buyers(), nullptr);
    EXPECT_EQ(scene.level->saved_buyers()->size(), 3u);
    scene.level->create_scene(scene.root);
    // Taken after create_scene, because the control belongs to the new level's scene and the old
    // one went with its level.
    BouquetsControl& control = *scene.level->bouquets_control();
    EXPECT_FALSE(control.has_buyer());
    scene.level->start_board_arrival();
    scene.game.tick(kStep);
    EXPECT_FALSE(control.has_buyer()) << "still sliding in";
    scene.run(0.5f);
    EXPECT_TRUE(control.has_buyer());
    EXPECT_EQ(control.save()[1].coins, 12);
    // Once handed to the control the held records are gone, so they cannot be restored a second
    // time.
    EXPECT_EQ(scene.level->saved_buyers(), nullptr);
}

TEST(LevelScene, WithoutABudgetOrBuyersNoneAreWritten) {
    Scene scene("0 1 2\n 3 4 0", 3, 0);
    scene.level->create_scene(scene.root);
    EXPECT_EQ(scene.level->bouquets_control(), nullptr);
    MemoryOut saved;
    scene.level->write(saved.out);
    // With no buyers to follow, the level's record ends in a zero byte.
    EXPECT_EQ(saved.bytes().back(), '\0');
}

TEST(LevelScene, FlyingCoinsRepaintTheEffectLayerOnTheirOwn) {
    Scene scene("0 1 2\n 3 4 0", 3, 2);
    scene.level->create_scene(scene.root);
    scene.level->create_effects(scene.layer);
    BouquetsControl& control = *scene.level->bouquets_control();
    std::vector<BuyerRecord> buyers(3);
    buyers[1].picture_key = "root/buyers/buyer_4";
    buyers[1].coins = 3;
    control.restore(buyers);
    scene.level->start_board_arrival();
    scene.run(0.5f);
    BouquetsControl::Buyer& buyer = *control.places()[1];
    ASSERT_NE(buyer.balloon(), nullptr);
    zelvo::plinth::Control& balloon = *buyer.balloon()->input();
    kandrel::test::Pointer pointer;
    ASSERT_TRUE(pointer.select_at(balloon, balloon.absolute_position()));
    // The coins leave the buyer at the click, not when they land, so the flight is already under
    // way here.
    ASSERT_EQ(buyer.coins(), 0);

    // Nothing else on the screen moves: each step of the coins' way asks the layer to redraw.
    int steps = 0;
    for (; steps < 20; ++steps) {
        // Cleared before the tick, so a flag found set afterwards must come from that tick. Twenty
        // ticks cover about 0.66 seconds of flight.
        scene.layer.widget().mDirty = false;
        scene.game.tick(kStep);
        EXPECT_TRUE(scene.layer.widget().mDirty) << steps;
    }
}

TEST(LevelScene, SavingWhileACombFliesDeliversItFirst) {
    kandrel::test::ProgramFolder folder;
    // Written before the scene is made, so the file is in place when the level looks for its
    // settings.
    kandrel::test::WriteFileBytes("xml/levels.xml", "<root><comb_prob small=\"1\"/></root>");
    Scene scene("0 1 2\n 3 4 0", 3, 2);
    // Orders are combs of the kinds the level deals.
    scene.level->deal_.deal({5, 6});
    scene.level->create_scene(scene.root);
    scene.level->create_effects(scene.layer);
    scene.level->start_board_arrival();
    BouquetsControl& control = *scene.level->bouquets_control();
    // Ticks until a buyer turns up instead of counting on a fixed moment, and gives up after five
    // seconds.
    for (float t = 0; t < 5.0f && !control.has_buyer(); t += kStep) scene.game.tick(kStep);
    int n = 0;
    while (n < 2 && !control.places()[n]->has_buyer()) ++n;
    // If neither of the first two places is taken, n stops at 2, and the assertion below then
    // checks the third.
    BouquetsControl::Buyer& buyer = *control.places()[n];
    ASSERT_TRUE(buyer.has_buyer());
    kandrel::test::Pointer pointer;
    const Point at = buyer.absolute_position();
    pointer.select_at(buyer, {at.x + 2, at.y + 2});
    // This shared pointer keeps the comb alive after the buyer lets go of it, so its price can
    // still be read below.
    const std::shared_ptr<Comb> order = buyer.order();
    ASSERT_NE(order, nullptr);
    // The board finds the comb: it leaves the offer and flies to its buyer.
    scene.level->combs_manager().remove(order);
    scene.game.listeners().on_comb(*scene.level->board_manager(), order, {{0, 0}, {1, 0}, {0, 1}});
    ASSERT_EQ(buyer.order(), order) << "still on its way";

    MemoryOut saved;
    // Writing changes the level here: the comb in flight is delivered first, so the buyer loses
    // its order and gains the price before the record is made.
    scene.level->write(saved.out);
    EXPECT_EQ(buyer.order(), nullptr);
    EXPECT_EQ(buyer.coins(), order->price());
    // Copied now, because the reload replaces the level and the buyer reference dies with it.
    const std::string picture = buyer.record().picture_key;
    ASSERT_TRUE(scene.reload(saved.bytes()));
    ASSERT_NE(scene.level->saved_buyers(), nullptr);
    const BuyerRecord& record = scene.level->saved_buyers()->at(static_cast<size_t>(n));
    EXPECT_EQ(record.order, nullptr);
    EXPECT_EQ(record.coins, order->price());
    EXPECT_EQ(record.picture_key, picture);
}
