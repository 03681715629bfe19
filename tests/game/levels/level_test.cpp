#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/board/ButterflyManager.h"
#include "game/board/CombsManager.h"
#include "game/board/SmallComb.h"
#include "game/support/test_level.h"
#include "platform/system/crand.h"

using namespace zelvo::kandrel;
using kandrel::test::World;

TEST(Level, HearsTheBoardAfterTheStatisticsAndItsManagers) {
    platform::CSrand(11);
    World world("1 1 1 2\n 3 4 5 6", 0, 1);
    const int countdown = world.level->butterflies().countdown();
    world.level->build_board();
    world.step();
    // The chain was scored and counted down before the level heard of it.
    EXPECT_EQ(world.level->heard_, "15 " + std::to_string(countdown - 1) + " 0");

    World combs("2 2 3\n 2 4 5", 2);
    combs.level->combs_manager().add(
        std::make_shared<SmallComb>(static_cast<CellType>(2), combs.game.holder()));
    combs.level->build_board();
    combs.step();
    EXPECT_EQ(combs.level->heard_.substr(0, 3), "90 ");
    EXPECT_EQ(combs.level->heard_.substr(combs.level->heard_.size() - 2), " 1");
}

TEST(Level, ArrivalMaskFromTheBoardMap) {
    World world("1a - 3\n 4 5a -\n- 7 6a");
    // The top row is fed wherever the board is; lower rows only at arrival points.
    const Level::ArrivalMask expected{{true, false, false}, {false, true, false}, {true, false, true}};
    EXPECT_EQ(world.level->arrival_mask(), expected);
    EXPECT_FALSE(world.level->arrival_allowed({3, 0}));
    EXPECT_FALSE(world.level->arrival_allowed({-1, 0}));
}
