#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "game/board/LevelStat.h"
#include "game/session/GameStat.h"
#include "game/support/test_level.h"
#include "game/memory_streams.h"

using namespace zelvo::kandrel;
using kandrel::test::World;

namespace {

// Three separate chains that the first processing reports in row order, so they score as the
// first, second and third chain of a cascade: three 1s, four 2s, three 3s.
constexpr const char* kThreeChains =
    "1 1 1 2 3 4\n"
    " 5 6 7 5 6 7\n"
    "2 2 2 2 0 3\n"
    " 4 5 6 4 5 6\n"
    "3 3 3 0 1 2\n";

struct ScoreCase {
    const char* name;
    const char* picture;
    bool single_point;
    int points;
};

}  // namespace

TEST(GameStat, ChainsScorePerCellWithLengthAndCascade) {
    const ScoreCase cases[] = {
        // 5 per cell for the three of the first chain; (5 + 1 + 5) for each of the four of the
        // second, whose bonus (10 - 5) / 4 + 0.5 truncates to 1; 5 + 3 for the third.
        {"cascade of three", kThreeChains, false, 3 * 5 + 4 * 11 + 3 * 8},
        // An ill flower scores 2 in place of 5.
        {"ill flower", "1 1i 1 2\n 3 4 5 6", false, 5 + 2 + 5},
        // The second chain of three gets the bonus 5 / 3 + 0.5 = 2.17 -> 2, not the 1 that
        // integer division would give.
        {"second chain of three", "1 1 1 2 3 4\n 5 6 7 5 6 7\n2 2 2 0 3 4", false, 3 * 5 + 3 * 7},
        {"five in a row", "1 1 1 1 1\n 2 3 4 5 6", false, 5 * 15},
        {"single point level", kThreeChains, true, 10},
    };
    for (const ScoreCase& c : cases) {
        SCOPED_TRACE(c.name);
        World world(c.picture);
        world.level->single_point_ = c.single_point;
        world.level->build_board();
        world.step();
        EXPECT_EQ(world.game.stat().points(), c.points);
        EXPECT_EQ(world.level->stat().points(), c.points);
    }
}

TEST(GameStat, CascadeCountsIntoTheLevelsLargestAvalanche) {
    World world(kThreeChains);
    world.level->build_board();
    world.step();
    EXPECT_EQ(world.board().chain_count(), 3);
    EXPECT_EQ(world.level->stat().max_avalanche(), 3);
}

TEST(GameStat, GoldGoesToTheGameAndTheRunningLevelUnclamped) {
    World world("1 2");
    world.game.stat().set_gold(30);
    world.game.stat().add_gold(-100);
    EXPECT_EQ(world.game.stat().gold(), -70);
    EXPECT_EQ(world.level->stat().gold(), -100);
    // Puzzle points reach the game only.
    world.game.stat().add_points(40);
    EXPECT_EQ(world.game.stat().points(), 40);
    EXPECT_EQ(world.level->stat().points(), 0);
}

TEST(GameStat, FinishedLevelsFoldIntoTheTotals) {
    World world("1 2");
    GameStat& stat = world.game.stat();
    LevelStat first;
    first.add_points(100);
    first.add_gold(7);
    first.add_turn();
    first.add_turn();
    first.update_max_avalanche(4);
    first.add_comb();
    first.add_butterfly();
    LevelStat second;
    second.add_points(20);
    second.update_max_avalanche(2);
    stat.add_level_stat(first);
    stat.add_level_stat(second);
    EXPECT_EQ(stat.total_points(), 120);
    EXPECT_EQ(stat.total_gold(), 7);
    EXPECT_EQ(stat.total_turns(), 2);
    EXPECT_EQ(stat.max_avalanche(), 4);
    EXPECT_EQ(stat.total_combs(), 1);
    EXPECT_EQ(stat.total_butterflies(), 1);
    EXPECT_EQ(stat.final_score(), 120 + 5 * 7);
}

TEST(GameStat, StoredFormAndReadBack) {
    World world("1 2");
    GameStat& stat = world.game.stat();
    stat.add_points(11);
    stat.set_gold(-3);
    LevelStat level;
    level.add_points(5);
    level.add_gold(6);
    level.add_turn();
    level.update_max_avalanche(2);
    level.add_comb();
    level.add_butterfly();
    stat.add_level_stat(level);
    stat.add_play_time(1.5f);
    kandrel::test::MemoryOut out;
    stat.write(out.out);
    // 1.5f is 0x3FC00000.
    EXPECT_EQ(out.bytes(), kandrel::test::Words({0, 11, -3, 5, 6, 1, 2, 1, 1, 0x3FC00000}));

    World other("1 2");
    kandrel::test::MemoryIn in(out.bytes());
    other.game.stat().read(in.in);
    EXPECT_TRUE(in.in.good());
    EXPECT_EQ(other.game.stat().points(), 11);
    EXPECT_EQ(other.game.stat().gold(), -3);
    EXPECT_EQ(other.game.stat().max_avalanche(), 2);
    EXPECT_EQ(other.game.stat().total_butterflies(), 1);
    EXPECT_EQ(other.game.stat().play_time(), 1.5f);

    // A truncated record fails the stream.
    kandrel::test::MemoryIn cut(out.bytes().substr(0, 20));
    World third("1 2");
    third.game.stat().read(cut.in);
    EXPECT_FALSE(cut.in.good());
}

// A saved game may carry totals near the ends of the int32 range: the final score and every sum
// stop there instead of overflowing.
TEST(GameStat, ScoresAndSumsStopAtTheEndsOfTheInt32Range) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    const auto read = [](GameStat& stat, int32_t value) {
        kandrel::test::MemoryIn in(
            kandrel::test::Words({0, value, value, value, value, value, 0, value, value, 0}));
        stat.read(in.in);
        ASSERT_TRUE(in.in.good());
    };
    const int32_t scores[][3] = {
        // total points, total gold, final score
        {kMax, kMax, kMax}, {1000, kMax / 4, kMax}, {kMin, kMin, kMin},
        {kMax, kMin, kMin}, {120, 7, 155},          {-100, 30, 50},
    };
    for (const auto& c : scores) {
        World world("1 2");
        kandrel::test::MemoryIn in(kandrel::test::Words({0, 0, 0, c[0], c[1], 0, 0, 0, 0, 0}));
        world.game.stat().read(in.in);
        ASSERT_TRUE(in.in.good());
        EXPECT_EQ(world.game.stat().final_score(), c[2]) << c[0] << " " << c[1];
    }
    for (const int32_t end : {kMax, kMin}) {
        World world("1 2");
        GameStat& stat = world.game.stat();
        read(stat, end);
        const int32_t step = end > 0 ? 10 : -10;
        LevelStat level;
        level.add_points(step);
        level.add_gold(step);
        for (int i = 0; i < 10; ++i) level.add_turn();
        level.add_comb();
        level.add_butterfly();
        stat.add_level_stat(level);
        stat.add_points(step);
        stat.add_gold(step);
        for (const int32_t value : {stat.points(), stat.gold(), stat.total_points(), stat.total_gold()})
            EXPECT_EQ(value, end);
        if (end == kMax) {
            EXPECT_EQ(stat.total_turns(), kMax);
            EXPECT_EQ(stat.total_combs(), kMax);
            EXPECT_EQ(stat.total_butterflies(), kMax);
        }
    }
}
