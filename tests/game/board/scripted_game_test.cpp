#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "game/board/BoardSelection.h"
#include "game/board/ChainFinder.h"
#include "game/board/SimpleBoardIniter.h"
#include "game/support/golden.h"
#include "game/support/test_level.h"
#include "platform/system/crand.h"

using namespace zelvo::kandrel;
using kandrel::test::World;

namespace {

// A move as the player makes it: the cursor goes to a point over the board, then a button.
struct Move {
    zelvo::plinth::Point cursor;
    bool secondary;
};

std::string Board(int width, int height) {
    std::string row;
    for (int c = 0; c < width; ++c) row += c ? " 0" : "0";
    std::string picture;
    for (int r = 0; r < height; ++r) picture += row + "\n";
    return picture;
}

}  // namespace

TEST(ScriptedGame, ASeededBoardPlaysASeriesOfMoves) {
    constexpr int kWidth = 5;
    constexpr int kHeight = 4;
    World world(Board(kWidth, kHeight));
    world.description.flowers_count = 4;
    platform::CSrand(77);
    world.level->use_simple_generator(world.description);
    SimpleBoardIniter(world.description, world.level->generator()).init(world.level->cells());
    BoardManager& board = world.level->build_board();
    BoardSelection selection(board, world.level->skin());
    ASSERT_TRUE(world.settle());
    const std::string start = world.picture();

    const Move moves[] = {{{140, 80}, false},  {{200, 110}, true}, {{260, 140}, false}, {{160, 80}, true},
                          {{220, 110}, false}, {{180, 140}, true}, {{240, 80}, false},  {{140, 110}, true}};
    std::vector<int> points;
    for (const Move& move : moves) {
        selection.track_cursor(move.cursor);
        CellList cells;
        ASSERT_TRUE(selection.selected_cells(cells));
        if (move.secondary) std::reverse(cells.begin(), cells.end());
        board.rotate(cells);
        ASSERT_TRUE(world.settle());
        points.push_back(world.game.stat().points());
    }
    EXPECT_EQ(world.level->stat().turns(), 8);

    // Settled: nothing in motion, every view on its cell, no flower missing, no chain left.
    ChainFinder finder(world.level->cells());
    for (int r = 0; r < kHeight; ++r) {
        for (int c = 0; c < kWidth; ++c) {
            const CellView& view = board.views().at(c, r);
            EXPECT_FALSE(view.is_busy());
            EXPECT_EQ(view.x(), world.level->skin().cell_position(c, r).x);
            EXPECT_EQ(view.fy(), static_cast<float>(world.level->skin().cell_position(c, r).y));
            EXPECT_EQ(view.alpha(), 1.0f);
            EXPECT_EQ(view.scale(), 1.0f);
            EXPECT_NE(world.level->cells().at(c, r).type(), cell_empty);
            finder.insert({c, r});
        }
    }
    ChainSet left;
    EXPECT_FALSE(finder.find_chains(left, &board.views()));

    // The same seed and moves give the same game.
    EXPECT_EQ(start,
              "1 6 0 1 3\n"
              " 6 0 0 3 3\n"
              "3 6 3 6 3\n"
              " 6 1 3 1 6\n");
    // The first move lines up three 6s on a diagonal; the last one sets off a cascade of two.
    EXPECT_EQ(points, (std::vector<int>{15, 30, 30, 30, 30, 30, 30, 30 + 15 + 21}));
    EXPECT_EQ(world.picture(),
              "1 0 0 1 3\n"
              " 0 0 3 0 6\n"
              "6 3 1 6 6\n"
              " 6 0 3 3 6\n");

    const int width =
        kWidth * kandrel::test::TestCellSkin::kCellWidth + kandrel::test::TestCellSkin::kCellWidth / 2;
    const int height = kHeight * kandrel::test::TestCellSkin::kCellHeight;
    Plinth::MemoryImage target;
    target.Allocate(width, height);
    target.ClearPixels();
    {
        Plinth::Graphics g(&target);
        board.views().draw(g);
    }
    const uint32_t* p = target.GetPixels();
    // Worked out from the final picture and the cell rule (40 x 30 cells, no gap, odd rows 20 to
    // the right), not from the golden: each cell's middle shows its kind's colour, and the first
    // 20 pixels of an odd row are empty.
    using kandrel::test::TestCellSkin;
    const auto near = [](uint32_t a, uint32_t b) {
        for (int shift = 0; shift < 32; shift += 8) {
            if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 1)
                return false;
        }
        return true;
    };
    for (int r = 0; r < kHeight; ++r) {
        for (int c = 0; c < kWidth; ++c) {
            const int x = c * TestCellSkin::kCellWidth + (r % 2) * TestCellSkin::kCellWidth / 2;
            const int y = r * TestCellSkin::kCellHeight;
            const uint32_t want = TestCellSkin::FlowerColour(world.level->cells().at(c, r).type());
            for (const auto& [dx, dy] : {std::pair{0, 0}, std::pair{20, 15}, std::pair{39, 29}})
                EXPECT_TRUE(near(p[(y + dy) * width + x + dx], want))
                    << c << "," << r << " +" << dx << "," << dy;
        }
        if (r % 2) {
            EXPECT_EQ(p[(r * TestCellSkin::kCellHeight + 15) * width + 19], 0u) << r;
        }
    }
    kandrel::test::ExpectLikeGolden(std::vector<uint32_t>(p, p + width * height), width, height,
                                    "scripted_game.png");
}
