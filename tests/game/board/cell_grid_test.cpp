/*
 * Pins the hex neighbour arithmetic, the two orders of cell positions, cell serials, and the
 * grid's bounds, stored bytes and behaviour on damaged input. Most boards are built from text
 * pictures, written to a memory stream and compared as words or read back and compared as
 * pictures. Serials come from one shared counter, so the tests that count them take a probe Cell
 * just before and just after the step they measure. A default Cell built between the probes would
 * break those counts.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "game/board/CellGrid.h"
#include "game/board/Hex.h"
#include "game/memory_streams.h"
#include "support/board_picture.h"

using namespace zelvo::kandrel;
using kandrel::test::GridFromPicture;
using kandrel::test::MemoryIn;
using kandrel::test::MemoryOut;
using kandrel::test::PictureOf;
using kandrel::test::Words;

namespace {

struct NeighbourCase {
    CellIndex at;
    hex::Direction direction;
    CellIndex expected;
};

}  // namespace

TEST(Hex, NeighboursOfEvenAndOddRows) {
    // Odd rows sit half a cell to the right, so the column of a diagonal neighbour depends on the
    // row's parity. From an even row the left diagonals lose a column and the right ones keep it:
    // (3, 2) up-left is (2, 1). From an odd row the left ones keep it and the right ones gain one:
    // (3, 3) up-right is (4, 2).
    const NeighbourCase cases[] = {
        {{3, 2}, hex::left, {2, 2}},
        {{3, 2}, hex::right, {4, 2}},
        {{3, 2}, hex::up_left, {2, 1}},
        {{3, 2}, hex::up_right, {3, 1}},
        {{3, 2}, hex::down_left, {2, 3}},
        {{3, 2}, hex::down_right, {3, 3}},
        {{3, 3}, hex::left, {2, 3}},
        {{3, 3}, hex::right, {4, 3}},
        {{3, 3}, hex::up_left, {3, 2}},
        {{3, 3}, hex::up_right, {4, 2}},
        {{3, 3}, hex::down_left, {3, 4}},
        {{3, 3}, hex::down_right, {4, 4}},
        // At the left edge an even row's up-left neighbour lies off the board.
        {{0, 2}, hex::up_left, {-1, 1}},
        {{0, 2}, hex::up_right, {0, 1}},
        {{0, 1}, hex::up_left, {0, 0}},
        {{0, 1}, hex::up_right, {1, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hex::neighbour(c.at, c.direction), c.expected)
            << "(" << c.at.col << "," << c.at.row << ") direction " << c.direction;
    }
}

// The other upper neighbour is the one whose column differs from the cell's own: up-left from an
// even row, up-right from an odd one.
TEST(Hex, FlowersFallFromTheOtherUpperNeighbourSecond) {
    EXPECT_EQ(hex::other_upper({2, 2}), CellIndex(1, 1));
    EXPECT_EQ(hex::other_upper({2, 3}), CellIndex(3, 2));
}

TEST(CellIndex, TheTwoOrders) {
    const CellIndex a{0, 1}, b{1, 0}, c{1, 1};
    // CellSet sorts by row and then column, so (1, 0) precedes (0, 1). ColumnMajorCellSet sorts by
    // column first and reverses that pair.
    CellSet rows{c, a, b};
    ColumnMajorCellSet cols{c, a, b};
    EXPECT_EQ(std::vector<CellIndex>(rows.begin(), rows.end()), (std::vector<CellIndex>{b, a, c}));
    EXPECT_EQ(std::vector<CellIndex>(cols.begin(), cols.end()), (std::vector<CellIndex>{a, b, c}));
    CellIndex none{4, 5};
    none.reset();
    EXPECT_TRUE(none.is_none());
}

TEST(Cell, SerialsComeFromOneCounterAndCopiesKeepThem) {
    const Cell first;
    const Cell second(static_cast<CellType>(3));
    EXPECT_EQ(second.serial(), first.serial() + 1);
    EXPECT_EQ(second.type(), 3);
    EXPECT_EQ(second.flags(), cell_present);
    EXPECT_EQ(first.type(), cell_empty);
    const Cell copy = second;
    EXPECT_EQ(copy.serial(), second.serial());
}

TEST(CellGrid, ResizeFillsWithOneDefaultCell) {
    const int before = Cell().serial();
    CellGrid grid;
    grid.resize(4, 3);
    // A serial taken for each of the 12 cells would make this probe before + 13.
    EXPECT_EQ(Cell().serial(), before + 2);  // the grid took exactly one serial
    ASSERT_EQ(grid.size(), 12);
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(grid.at_index(i).type(), cell_empty);
        EXPECT_EQ(grid.at_index(i).flags(), cell_present);
        EXPECT_EQ(grid.at_index(i).serial(), before + 1);
    }
}

TEST(CellGrid, SetCopiesTheWholeRecord) {
    CellGrid grid;
    grid.resize(2, 2);
    Cell cell(static_cast<CellType>(5));
    cell.set_highlighted(true);
    grid.set(1, 1, cell);
    EXPECT_TRUE(grid.at(1, 1).highlighted());
    EXPECT_EQ(grid.at(1, 1).serial(), cell.serial());
    EXPECT_EQ(grid.at(CellIndex(1, 1)).type(), 5);
}

TEST(CellGrid, PositionsOffTheBoardRaise) {
    CellGrid grid;
    grid.resize(4, 3);
    // (4, 0) and (-1, 1) would land on other cells of the array without the column check.
    const CellIndex outside[] = {{4, 0}, {-1, 1}, {0, 3}, {0, -1}, {3, -1}};
    // Cells are stored row by row. With a width of 4, (4, 0) would give index 4, which is cell (0,
    // 1), and (-1, 1) would give index 3, which is (3, 0).
    for (const auto& at : outside) {
        EXPECT_THROW(grid.at(at), std::out_of_range) << at.col << "," << at.row;
        EXPECT_FALSE(grid.contains(at));
    }
    EXPECT_NO_THROW(grid.at(3, 2));
    EXPECT_THROW(grid.at_index(12), std::out_of_range);
    try {
        grid.at(4, 0);
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "vector");
    }
}

TEST(CellGrid, StoredBytesOfATwoByTwoBoard) {
    CellGrid grid = GridFromPicture(
        "3 1i\n"
        " - gB\n");
    grid.at(1, 0).set_age(2);
    MemoryOut m;
    grid.write(m.out);
    // A 0 and the cell count come first, then six words a cell in row order, then width and
    // height. Within a cell the second word is the type, the third the state, the fourth the age,
    // and the last is 1 for a cell on the board.
    EXPECT_EQ(m.bytes(), Words({0, 4,               //
                                0, 3,  0, 0, 0, 1,  // kind 3
                                0, 1,  1, 2, 0, 1,  // ill kind 1 of age 2
                                0, 9,  0, 0, 0, 0,  // not on the board
                                0, 10, 0, 0, 2, 1,  // grass under web
                                2, 2}));
}

TEST(CellGrid, ReadBackGivesOneSerialForAllCells) {
    const CellGrid grid = GridFromPicture(
        "0 1 2 3\n"
        " 4 5i 6 7\n"
        "gW . - 0d\n");
    MemoryOut m;
    grid.write(m.out);
    // Probed after the write, so that the only serial taken before the next probe is the one read
    // takes.
    const int before = Cell().serial();
    MemoryIn r(m.bytes());
    CellGrid back;
    back.read(r.in);
    EXPECT_TRUE(r.in.good());
    EXPECT_EQ(PictureOf(back), PictureOf(grid));
    EXPECT_EQ(Cell().serial(), before + 2);
    // The source cells' own serials are not restored: the cells read back share one new serial.
    for (int i = 0; i < back.size(); ++i) EXPECT_EQ(back.at_index(i).serial(), before + 1);
    EXPECT_FALSE(back.at(1, 1).highlighted());
}

TEST(CellGrid, ReadsTheEscapedCountAndTheEmptyGrid) {
    {
        // A count word of -2 means that the real count follows. Here that is 1, then come the six
        // words of one cell and the sides 1 x 1.
        MemoryIn r(Words({0, -2, 1, 0, 4, 0, 0, 0, 1, 1, 1}));
        CellGrid grid;
        grid.read(r.in);
        EXPECT_TRUE(r.in.good());
        ASSERT_EQ(grid.size(), 1);
        EXPECT_EQ(grid.at(0, 0).type(), 4);
    }
    {
        // With a count of 0 the sides 5 x 7 are still kept, so width and height alone do not prove
        // that a cell exists; at must raise here too.
        MemoryIn r(Words({0, 0, 5, 7}));
        CellGrid grid;
        grid.read(r.in);
        EXPECT_TRUE(r.in.good());
        EXPECT_EQ(grid.size(), 0);
        EXPECT_EQ(grid.width(), 5);
        EXPECT_EQ(grid.height(), 7);
        EXPECT_THROW(grid.at(0, 0), std::out_of_range);
    }
}

TEST(CellGrid, DamagedFilesFailCleanly) {
    const std::string cell = Words({0, 2, 0, 0, 0, 1});
    struct Case {
        const char* what;
        std::string bytes;
    };
    // These cover the count, its escaped form, the sides and early ends of the data. The sides
    // 100000 x 100000 multiply to ten billion, more than 32 bits hold, and are refused although a
    // count of 0 with sides 5 x 7 is accepted.
    const Case cases[] = {
        {"negative count", Words({0, -5})},
        {"escaped negative count", Words({0, -2, -2})},
        {"huge count", Words({0, 0x7FFFFFFF}) + cell},
        {"count not width x height", Words({0, 2}) + cell + cell + Words({2, 2})},
        {"negative width", Words({0, 0, -1, 3})},
        {"huge sides", Words({0, 0, 100000, 100000})},
        {"truncated cells", Words({0, 4}) + cell + cell},
        {"truncated sizes", Words({0, 1}) + cell + Words({1})},
    };
    for (const auto& c : cases) {
        // With this mask the stream throws Failure instead of only recording the error in its
        // state.
        MemoryIn r(c.bytes, zelvo::io::kDefaultExceptionMask);
        CellGrid grid;
        // Nine cells are there beforehand, so the size check at the end shows that a failed read
        // does not leave the old board in place.
        grid.resize(3, 3);
        EXPECT_THROW(grid.read(r.in), zelvo::io::Failure) << c.what;
        // Whatever is left, every position the grid claims is backed by a cell.
        for (int row = 0; row < grid.height(); ++row) {
            for (int col = 0; col < grid.width(); ++col) {
                if (grid.contains(col, row)) {
                    EXPECT_NO_THROW(grid.at(col, row)) << c.what;
                }
            }
        }
        // No case supplies more than two whole cells.
        EXPECT_LE(grid.size(), 2) << c.what;
    }
}

TEST(BoardPicture, RoundTripsEveryToken) {
    const std::string picture =
        "0 1i 2d 3W 4B 5I\n"
        " 6F 7f .a .e g -\n";
    EXPECT_EQ(PictureOf(GridFromPicture(picture)), picture);
    const CellGrid grid = GridFromPicture(picture);
    EXPECT_EQ(grid.at(5, 0).flags(), cell_present | cell_ice);
    // A position marked "-" lacks even cell_present, unlike an empty cell, which keeps it.
    EXPECT_EQ(grid.at(5, 1).flags(), 0);
}
