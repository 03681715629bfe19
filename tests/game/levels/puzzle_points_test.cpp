/*
 * Tests how PuzzlePoints reads its groups from a levels file and turns a number of turns into
 * points. WriteLevels wraps a fragment in a root element and returns the path that
 * PuzzlePoints::read takes. The cases cover the fall in points, gaps in the groups, absent data
 * and malformed numbers.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "game/levels/PuzzlePoints.h"
#include "support/test_env.h"

namespace {

using zelvo::kandrel::PuzzlePoints;

std::string WriteLevels(const std::string& body) {
    const std::string path = kandrel::test::MakeTempDir("puzzle") + "/levels.xml";
    kandrel::test::WriteFileBytes(path, "<?xml version=\"1.0\"?>\n<root>\n" + body + "</root>\n");
    return path;
}

TEST(PuzzlePoints, FallLinearlyThroughTheGroupsToZero) {
    const PuzzlePoints points = PuzzlePoints::read(WriteLevels(
        "<puzzle_points><group_1 points=\"1000\" turns=\"10\"/><group_2 points=\"500\" turns=\"20\"/>"
        "</puzzle_points>"));
    ASSERT_EQ(points.groups().size(), 2u);
    EXPECT_EQ(points.groups()[0].next_points, 500);
    EXPECT_EQ(points.groups()[1].next_points, 0);
    // A group's turns are its length, not its end: the first spans 0 to 10, the second 10 to 30.
    // After 3 turns 1000 - 3 * 500 / 10 = 850 are left, after 29 turns 500 - 19 * 500 / 20 = 25.
    const std::pair<int, int> cases[] = {{0, 1000}, {5, 750}, {10, 500}, {20, 250}, {29, 25},
                                         {30, 0},   {31, 0},  {1000, 0}, {3, 850}};
    for (const auto& [turns, expected] : cases) EXPECT_EQ(points.points(turns), expected) << turns;
}

TEST(PuzzlePoints, GroupsEndAtTheFirstWithoutPoints) {
    // group_3 is missing, so group_4 is never read; a group without turns is passed over.
    const PuzzlePoints points = PuzzlePoints::read(
        WriteLevels("<puzzle_points><group_1 points=\"300\"/><group_2 points=\"200\" turns=\"4\"/>"
                    "<group_4 points=\"900\" turns=\"50\"/></puzzle_points>"));
    // The group without turns is still kept in the list, but its 300 points are never given:
    // scoring starts at 200 and loses 200 / 4 = 50 a turn.
    ASSERT_EQ(points.groups().size(), 2u);
    EXPECT_EQ(points.points(0), 200);
    EXPECT_EQ(points.points(1), 150);
    EXPECT_EQ(points.points(4), 0);
}

TEST(PuzzlePoints, NoGroupsScoreNothing) {
    // A file without the section and a file that doesn't exist must both give an empty list, not
    // an exception.
    for (const std::string& file :
         {WriteLevels("<boards/>"), kandrel::test::MakeTempDir("puzzle") + "/missing.xml"}) {
        const PuzzlePoints points = PuzzlePoints::read(file);
        EXPECT_TRUE(points.groups().empty());
        EXPECT_EQ(points.points(0), 0);
    }
}

TEST(PuzzlePoints, ANumberThatIsNotWholeIsRefused) {
    for (const char* group :
         {"<group_1 points=\"10x\" turns=\"4\"/>", "<group_1 points=\"10\" turns=\" 4\"/>"}) {
        const std::string file = WriteLevels(std::string("<puzzle_points>") + group + "</puzzle_points>");
        try {
            PuzzlePoints::read(file);
            // Reached only when read accepts the malformed number.
            ADD_FAILURE() << group;
        } catch (const std::domain_error& e) {
            EXPECT_STREQ(e.what(), "Cannot convert value to Int");
        }
    }
}

}  // namespace
