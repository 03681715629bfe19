#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/graphics/Graphics.h"
#include "engine/graphics/MemoryImage.h"
#include "game/board/BoardSelection.h"
#include "game/support/test_level.h"

using namespace zelvo::kandrel;
using kandrel::test::World;

namespace {

std::string Triangles(const BoardSelection& selection) {
    std::string text;
    for (const SelectionTriangle& t : selection.triangles()) {
        text += std::to_string(t.type) + ":" + std::to_string(t.a.col) + std::to_string(t.a.row) +
                std::to_string(t.b.col) + std::to_string(t.b.row) + std::to_string(t.c.col) +
                std::to_string(t.c.row) + "@" + std::to_string(t.centre.x) + "," +
                std::to_string(t.centre.y) + " ";
    }
    return text;
}

std::string Highlighted(const CellGrid& grid) {
    std::string text;
    for (int r = 0; r < grid.height(); ++r) {
        for (int c = 0; c < grid.width(); ++c) {
            if (grid.at(c, r).highlighted()) text += std::to_string(c) + std::to_string(r) + " ";
        }
    }
    return text;
}

std::string CellsText(const CellList& cells) {
    std::string text;
    for (const CellIndex& cell : cells) text += std::to_string(cell.col) + std::to_string(cell.row) + " ";
    return text;
}

}  // namespace

TEST(BoardSelection, EveryTriangleOfTheBoard) {
    World world("1 2 3\n 4 5 6");
    BoardSelection selection(world.level->build_board(), world.level->skin());
    // Cells of 40 x 30 from the origin (100, 50): each centre is as far from its three flowers'
    // centres, 8 below the two on top (at 65) or 22 below the one on top.
    EXPECT_EQ(Triangles(selection), "1:001001@140,73 1:102011@180,73 0:100111@160,87 0:201121@200,87 ");
    World flat("1 2 3");
    EXPECT_TRUE(BoardSelection(flat.level->build_board(), flat.level->skin()).triangles().empty());
}

TEST(BoardSelection, MovesOfBothButtonsOnBothTypes) {
    struct Case {
        const char* name;
        zelvo::plinth::Point cursor;
        bool secondary;
        const char* after;
    };
    const Case cases[] = {
        {"two on top, primary", {140, 80}, false, "3 0 2\n 1 4 5\n6 7 0\n"},
        {"two on top, secondary", {140, 80}, true, "1 3 2\n 0 4 5\n6 7 0\n"},
        // One on top: A -> C -> B -> A.
        {"one on top, primary", {160, 80}, false, "0 3 2\n 4 1 5\n6 7 0\n"},
        {"one on top, secondary", {160, 80}, true, "0 4 2\n 1 3 5\n6 7 0\n"},
        {"two on top of an odd row", {160, 110}, false, "0 1 2\n 7 3 5\n6 4 0\n"},
        {"one on top of an odd row, secondary", {140, 110}, true, "0 1 2\n 7 4 5\n3 6 0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World world("0 1 2\n 3 4 5\n6 7 0");
        BoardManager& board = world.level->build_board();
        BoardSelection selection(board, world.level->skin());
        ASSERT_TRUE(selection.track_cursor(c.cursor));
        CellList cells;
        ASSERT_TRUE(selection.selected_cells(cells));
        if (c.secondary) std::reverse(cells.begin(), cells.end());
        board.rotate(cells);
        ASSERT_TRUE(world.settle());
        EXPECT_EQ(world.picture(), c.after);
    }
}

TEST(BoardSelection, TrackingHighlightsAndTheRaggedEdge) {
    World world("1 2 3 4\n - 5 6 7\n1 2 3 4");
    BoardManager& board = world.level->build_board();
    BoardSelection selection(board, world.level->skin());
    CellList cells;
    EXPECT_FALSE(selection.selected_cells(cells));
    EXPECT_TRUE(cells.empty());
    // (2, 0), (3, 0), (2, 1), all present.
    ASSERT_TRUE(selection.track_cursor({220, 80}));
    EXPECT_FALSE(selection.track_cursor({221, 81}));
    EXPECT_EQ(Highlighted(world.level->cells()), "20 30 21 ");
    EXPECT_EQ(selection.selection_image(), world.level->skin().selection_image(1));
    EXPECT_EQ(selection.image_position(), (zelvo::plinth::Point{118, 33}));
    // The triangle (0, 1), (1, 1), (1, 2) lacks (0, 1). Within 80 pixels of the old centre the
    // old triangle stays (and stays highlighted); farther away nothing is selected.
    EXPECT_FALSE(selection.track_cursor({160, 105}));
    EXPECT_TRUE(selection.has_selection());
    EXPECT_EQ(Highlighted(world.level->cells()), "20 30 21 ");
    World far_world("1 2 3 4 5 6\n - 5 6 7 1 2\n1 2 3 4 5 6");
    BoardSelection far(far_world.level->build_board(), far_world.level->skin());
    ASSERT_TRUE(far.track_cursor({340, 80}));
    EXPECT_TRUE(far.track_cursor({160, 110}));
    EXPECT_FALSE(far.has_selection());
    EXPECT_EQ(far.selection_image(), nullptr);
    EXPECT_EQ(Highlighted(far_world.level->cells()), "");
    // Clearing takes every highlight off the board, not only the triangle's.
    ASSERT_TRUE(selection.track_cursor({140, 80}));
    world.level->cells().at(3, 2).set_highlighted(true);
    selection.clear();
    EXPECT_EQ(Highlighted(world.level->cells()), "");
    EXPECT_FALSE(selection.has_selection());
    selection.disable();
    EXPECT_FALSE(selection.track_cursor({220, 80}));
}

TEST(BoardSelection, TheCellsLeftBehindShakeTowardsTheNewTriangle) {
    World world("1 2 3\n 4 5 6\n1 2 3");
    BoardManager& board = world.level->build_board();
    BoardSelection selection(board, world.level->skin());
    ASSERT_TRUE(selection.track_cursor({140, 80}));  // (0, 0), (1, 0), (0, 1)
    ASSERT_TRUE(selection.track_cursor({180, 80}));  // (1, 0), (2, 0), (1, 1), centre (80, 23)
    CellView& left = board.views().at(0, 0);
    world.step();
    // (0, 0) moves a little from (0, 0) towards (80, 23).
    EXPECT_GT(left.fx(), 0.0f);
    EXPECT_GT(left.fy(), 0.0f);
    EXPECT_LT(left.fx(), 1.0f);
    EXPECT_NEAR(left.fy() / left.fx(), 23.0f / 80.0f, 1e-3f);
    // A shaking view that an animation takes over is let go and put back at once.
    CellView& below = board.views().at(0, 1);
    below.hold();
    world.step();
    EXPECT_EQ(below.fx(), static_cast<float>(below.x()));
    EXPECT_EQ(below.x(), kandrel::test::TestCellSkin::kCellWidth / 2);
    below.release();
    for (int i = 0; i < 60; ++i) world.step();
    EXPECT_EQ(left.fx(), 0.0f);
    EXPECT_EQ(left.fy(), 0.0f);
}

TEST(BoardSelection, DrawsItsPictureOverTheTriangle) {
    World world("1 2 3\n 4 5 6");
    BoardSelection selection(world.level->build_board(), world.level->skin());
    ASSERT_TRUE(selection.track_cursor({160, 80}));  // one on top: the up picture
    Plinth::MemoryImage target;
    target.Allocate(120, 80);
    target.ClearPixels();
    {
        Plinth::Graphics g(&target);
        selection.draw(g);
    }
    // Centre (160, 87) + offset (-2, -12) - origin (100, 50) = (58, 25); the picture is 4 x 2.
    // Its red 0xFFFF0000 as a normal blend onto clear pixels leaves it.
    const uint32_t up = 0xFFFE0000u;
    ASSERT_EQ(kandrel::test::TestCellSkin::kSelectionUp, 0xFFFF0000u);
    const uint32_t* px = target.GetPixels();
    EXPECT_EQ(px[25 * 120 + 58], up);
    EXPECT_EQ(px[26 * 120 + 61], up);
    EXPECT_EQ(px[25 * 120 + 57], 0u);
    EXPECT_EQ(px[27 * 120 + 58], 0u);
}

// Where three flowers meet, a pointer three pixels into one of the six triangles around them
// selects that triangle. (Closer in, distances cut to whole pixels may tie.)
TEST(BoardSelection, APointerNearACornerSelectsTheTriangleItIsIn) {
    constexpr double kInto = 3;
    World world("1 2 3 4\n 4 5 6 1\n1 2 3 4\n 4 5 6 1");
    BoardSelection selection(world.level->build_board(), world.level->skin());
    const CellSkin& skin = world.level->skin();
    int pointed = 0;
    for (const SelectionTriangle& t : selection.triangles()) {
        const zelvo::plinth::Point corners[] = {skin.cell_centre(t.a.col, t.a.row),
                                                skin.cell_centre(t.b.col, t.b.row),
                                                skin.cell_centre(t.c.col, t.c.row)};
        const double middle_x = (corners[0].x + corners[1].x + corners[2].x) / 3.0;
        const double middle_y = (corners[0].y + corners[1].y + corners[2].y) / 3.0;
        for (const zelvo::plinth::Point corner : corners) {
            const double dx = middle_x - corner.x, dy = middle_y - corner.y;
            const double length = std::sqrt(dx * dx + dy * dy);
            const zelvo::plinth::Point at{static_cast<int>(std::lround(corner.x + dx / length * kInto)),
                                          static_cast<int>(std::lround(corner.y + dy / length * kInto))};
            selection.track_cursor(at);
            CellList cells;
            ASSERT_TRUE(selection.selected_cells(cells));
            CellList want = {t.a, t.b, t.c};
            std::sort(cells.begin(), cells.end(), RowMajorLess());
            std::sort(want.begin(), want.end(), RowMajorLess());
            EXPECT_EQ(CellsText(cells), CellsText(want)) << at.x << "," << at.y;
            ++pointed;
        }
    }
    EXPECT_EQ(pointed, 18 * 3);
}

// Distances are cut to whole pixels; on equal distances the earlier triangle of the list wins.
TEST(BoardSelection, TheNearestCentreWinsAndTiesGoToTheEarlierTriangle) {
    struct Case {
        zelvo::plinth::Point cursor;
        const char* cells;
    };
    const Case cases[] = {
        // 12.2 from (140, 73), the first triangle, and from (160, 87), the third.
        {{150, 80}, "00 10 01 "},
        // 12.5 from the first and 12.04 from the third: still a tie.
        {{151, 79}, "00 10 01 "},
        {{151, 80}, "10 11 01 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cursor.x) + "," + std::to_string(c.cursor.y));
        World world("1 2 3\n 4 5 6");
        BoardSelection selection(world.level->build_board(), world.level->skin());
        ASSERT_TRUE(selection.track_cursor(c.cursor));
        CellList cells;
        ASSERT_TRUE(selection.selected_cells(cells));
        EXPECT_EQ(CellsText(cells), c.cells);
    }
}

// In a mode the mode's picture for the triangle's direction lies over the selection picture.
TEST(BoardSelection, TheModePictureFollowsTheDirection) {
    struct Case {
        zelvo::plinth::Point cursor;
        // Where the 4 x 2 pictures go: centre + the direction's offset - origin (100, 50).
        zelvo::plinth::Point at;
        uint32_t plain, cut;
    };
    // Opaque pictures over clear pixels come out one step darker in each full channel.
    const Case cases[] = {
        {{160, 80}, {58, 25}, 0xFFFE0000u, 0xFFFE00FEu},  // one on top: up
        {{140, 80}, {38, 33}, 0xFF0000FEu, 0xFFFE00FDu},  // two on top: down
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cursor.x);
        World world("1 2 3\n 4 5 6");
        BoardSelection selection(world.level->build_board(), world.level->skin());
        ASSERT_TRUE(selection.track_cursor(c.cursor));
        for (const char* mode : {"", "cut"}) {
            selection.set_mode(mode);
            Plinth::MemoryImage target;
            target.Allocate(120, 80);
            target.ClearPixels();
            {
                Plinth::Graphics g(&target);
                selection.draw(g);
            }
            const uint32_t* px = target.GetPixels();
            const uint32_t want = *mode ? c.cut : c.plain;
            EXPECT_EQ(px[c.at.y * 120 + c.at.x], want) << mode;
            EXPECT_EQ(px[(c.at.y + 1) * 120 + c.at.x + 3], want) << mode;
            EXPECT_EQ(px[(c.at.y + 2) * 120 + c.at.x], 0u) << mode;
        }
    }
}
