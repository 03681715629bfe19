/*
 * Builds small levels files, reads them through LevelDescriptions and checks the settings, lists,
 * lookup errors and faults that come out. Most tests pass their elements to WriteLevels, usually
 * with kBoards in front so that a level can name a board or puzzle map. The reader takes the path
 * of the element to read, such as root/adventure, and the file to read it from. The last test
 * gives the element path alone, so it works inside a ProgramFolder, where the relative
 * xml/levels.xml is found.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/session/LevelDescriptions.h"
#include "support/test_env.h"
#include "game/app/app_env.h"
#include "game/error_of.h"
#include "game/support/program_folder.h"
#include "zelvo/failure.h"

using namespace zelvo::kandrel;
using kandrel::test::ErrorOf;

namespace {

// The body goes in as it stands, between the root tags, so it has to be the markup of root's
// children.
std::string WriteLevels(const std::string& body) {
    const std::string path = kandrel::test::MakeTempDir("levels") + "/levels.xml";
    kandrel::test::WriteFileBytes(path, "<?xml version=\"1.0\"?>\n<root>\n" + body + "</root>\n");
    return path;
}

// The boards differ in width, 2 against 3, so a test can tell from the width alone which one a
// level got. The wide board also carries the malformed values: a blank before a comma in its cells
// and a position of three numbers.
const char* kBoards =
    "<boards>\n"
    " <small width=\"2\" height=\"1\" cells=\"1, 1\" position=\"10,20\" dimensions=\"100 50\"/>\n"
    " <wide width=\"3\" height=\"1\" cells=\"1 ,5,1\" position=\"10 20 30\"/>\n"
    "</boards>\n"
    "<puzzle_maps><pic width=\"2\" height=\"1\" cells=\"1 2\"/></puzzle_maps>\n";

}  // namespace

// Background shows the order of precedence: sky on the game's element, grass on meadow, night on
// l2, and the innermost one given wins.
TEST(LevelDescriptions, SettingsComeFromDefaultsTheLocationAndTheLevel) {
    const LevelDescriptions d(
        "root/adventure",
        WriteLevels(
            std::string(kBoards) +
            "<adventure board=\"small\" flowers_count=\"5\" turns_to_ill=\"7\" background=\"sky\">\n"
            " <meadow background=\"grass\" mode=\"fairy\" money_prize=\"40\" enable=\"a; b;c\" "
            "disable=\"a;;b\">\n"
            "  <l0 mode=\"gather_flowers\"/>\n"
            "  <l1 board=\"wide\" puzzle_map=\"pic\" dead_limit=\"3\" ill=\" 0.25x\" count=\"12abc\"/>\n"
            "  <l2 board=\"nothing\" background=\"night\" fairy_type=\"blue\"/>\n"
            " </meadow>\n"
            " <hills><l0/></hills>\n"
            "</adventure>\n"));
    // Stops the test here if levels are lacking, since the lookups below would raise.
    ASSERT_EQ(d.level_count("meadow"), 3);
    const LevelDescription& l0 = d.level("meadow", 0);
    EXPECT_EQ(l0.location_name, "meadow");
    EXPECT_EQ(l0.index, 0);
    EXPECT_EQ(l0.background, "grass");     // the location's background reaches its levels ...
    EXPECT_EQ(l0.mode, "gather_flowers");  // ... its other attributes do not
    EXPECT_EQ(l0.dead_limit, 0);           // given nowhere
    // Given only on the adventure element, which serves as the default for its levels.
    EXPECT_EQ(l0.flowers_count, 5);
    EXPECT_EQ(l0.turns_to_ill, 7);
    // No element above l0 names a fairy type, so this is the reader's own default.
    EXPECT_EQ(l0.fairy_type, "red");
    EXPECT_EQ(l0.board.width, 2);
    // A pair may be written with a comma, as in this position, or with a blank, as in the
    // dimensions below.
    EXPECT_EQ(l0.board.position, (zelvo::plinth::Point{10, 20}));
    EXPECT_EQ(l0.board.dimensions, (zelvo::plinth::Point{100, 50}));
    EXPECT_EQ(l0.mode, "gather_flowers");

    const LevelDescription& l1 = d.level("meadow", 1);
    EXPECT_EQ(l1.board.width, 3);                                // the level's board wins over the game's
    EXPECT_EQ(l1.board.cells, (std::vector<int32_t>{1}));        // "1 ,5" stops after 1
    EXPECT_EQ(l1.board.position, (zelvo::plinth::Point{0, 0}));  // three numbers are ignored
    EXPECT_EQ(l1.puzzle_map.cells, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(l1.dead_limit, 3);
    // Reading skips the leading blank and stops at the x; in the same way the count 12abc gives
    // 12.
    EXPECT_FLOAT_EQ(l1.ill, 0.25f);
    EXPECT_EQ(l1.count, 12);

    const LevelDescription& l2 = d.level("meadow", 2);
    EXPECT_EQ(l2.board.width, 2);  // an unknown board name keeps the game's
    EXPECT_EQ(l2.background, "night");
    EXPECT_EQ(l2.fairy_type, "blue");
    // The hills element has no background, so the game's shows through; meadow's grass does not
    // carry over to the next location.
    EXPECT_EQ(d.level("hills", 0).background, "sky");

    const LocationDescription& meadow = d.location("meadow");
    // Without a map attribute the location's own name is used.
    EXPECT_EQ(meadow.map, "meadow");
    EXPECT_EQ(meadow.money_prize, 40);
    EXPECT_EQ(meadow.enable, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(meadow.disable, (std::vector<std::string>{"a", "", "b"}));
    EXPECT_FLOAT_EQ(d.survival_time(), 60.0f);
}

// Names are split at semicolons, and white space is dropped only after a semicolon: " a ;" keeps
// both its blanks. An empty name between or before semicolons is kept, while a closing semicolon
// adds none.
TEST(LevelDescriptions, NameAndIntLists) {
    const struct {
        const char* text;
        std::vector<std::string> names;
    } names[] = {
        {"a; b;c", {"a", "b", "c"}},
        {"a;;b", {"a", "", "b"}},
        {" a ;", {" a "}},
        {"a;\t\n b", {"a", "b"}},
        {"", {}},
        {";a", {"", "a"}},
    };
    for (const auto& c : names) EXPECT_EQ(LevelDescriptions::name_list(c.text), c.names) << c.text;
    const struct {
        const char* text;
        std::vector<int32_t> numbers;
    } ints[] = {
        {"1, 2,3", {1, 2, 3}}, {"1 ,2", {1}},         {" 7x8", {7, 8}}, {"a1", {}},
        {"-4 5", {-4, 5}},     {"99999999999 1", {}},
    };
    // One character after a number is passed over, then the next number may have blanks before it.
    // So "1, 2" goes on past the comma, " 7x8" past the x, but "1 ,2" uses up the blank, meets the
    // comma and ends. A number too large for int32 ends the list as well, without being stored.
    for (const auto& c : ints) EXPECT_EQ(LevelDescriptions::int_list(c.text), c.numbers) << c.text;
}

TEST(LevelDescriptions, LookupsOutsideTheFileRaise) {
    // The survival time stands beside the adventure element, not in it, and is still read.
    const LevelDescriptions d(
        "root/adventure",
        WriteLevels(std::string(kBoards) + "<adventure flowers_count=\"4\"><m><a/><b/><c/></m></adventure>"
                                           "<survival_time time=\"90.5\"/>\n"));
    EXPECT_EQ(d.level("m", 2).index, 2);
    EXPECT_FLOAT_EQ(d.survival_time(), 90.5f);
    // Three levels make 0 to 2 the valid indices. An unknown location is reported by level() as a
    // missing level, but by location() and level_count() as a missing location.
    EXPECT_EQ(ErrorOf([&] { d.level("m", 3); }), "Level not exist");
    EXPECT_EQ(ErrorOf([&] { d.level("m", -1); }), "Level not exist");
    EXPECT_EQ(ErrorOf([&] { d.level("x", 0); }), "Level not exist");
    EXPECT_EQ(ErrorOf([&] { d.location("x"); }), "Location not exist");
    EXPECT_EQ(ErrorOf([&] { d.level_count("x"); }), "Location not exist");
}

TEST(LevelDescriptions, MissingFileOrBoardsGivesNoLocations) {
    const LevelDescriptions missing("root/adventure", kandrel::test::TempRoot() + "/none.xml");
    EXPECT_TRUE(missing.locations().empty());
    EXPECT_FLOAT_EQ(missing.survival_time(), 60.0f);
    EXPECT_EQ(ErrorOf([&] { missing.level_count("grandma_home"); }), "Location not exist");

    // Without a boards element the locations are skipped, yet the survival time after them is
    // still taken.
    const LevelDescriptions no_boards(
        "root/adventure", WriteLevels("<adventure><m><a/></m></adventure><survival_time time=\"30\"/>\n"));
    EXPECT_TRUE(no_boards.locations().empty());
    EXPECT_FLOAT_EQ(no_boards.survival_time(), 30.0f);
}

TEST(LevelDescriptions, ALocationMetTwiceGoesOnAndListsAreReplaced) {
    // The second m element appends its level to the two already there, so c gets index 2. The
    // location's own attributes start afresh: the prize falls back to 0 and the map to the
    // location's name, because the second element gives neither.
    const LevelDescriptions d(
        "root/survival",
        WriteLevels(std::string(kBoards) + "<survival flowers_count=\"6\">\n"
                                           " <m enable=\"x\" money_prize=\"5\" map=\"hill\"><a/><b/></m>\n"
                                           " <m enable=\"y;z\"><c count=\"3\"/></m>\n"
                                           "</survival>\n"));
    ASSERT_EQ(d.level_count("m"), 3);
    EXPECT_EQ(d.level("m", 2).index, 2);
    EXPECT_EQ(d.level("m", 2).count, 3);
    EXPECT_EQ(d.location("m").enable, (std::vector<std::string>{"y", "z"}));
    EXPECT_EQ(d.location("m").money_prize, 0);
    EXPECT_EQ(d.location("m").map, "m");
}

TEST(LevelDescriptions, FlowerCountsAreHeldInThreeToEight) {
    const struct {
        const char* attribute;
        int32_t expected;
        bool fault;
    } cases[] = {{"", 3, true},
                 {" flowers_count=\"1\"", 3, true},
                 {" flowers_count=\"-5\"", 3, true},
                 {" flowers_count=\"3\"", 3, false},
                 {" flowers_count=\"8\"", 8, false},
                 {" flowers_count=\"12\"", 8, true}};
    for (const auto& c : cases) {
        // Level a never has a count, so it is raised to 3 and leaves one fault in each case. Level
        // b adds a second fault only when its own count is absent or out of range: 12 becomes 8
        // with two faults, 8 stays with one.
        const LevelDescriptions d("root/adventure",
                                  WriteLevels(std::string(kBoards) + "<adventure><m><a/><b" + c.attribute +
                                              "/></m></adventure>\n"));
        EXPECT_EQ(d.level("m", 1).flowers_count, c.expected) << c.attribute;
        // The level without a count is mended too; each mended level is named.
        ASSERT_EQ(d.faults().size(), c.fault ? 2u : 1u) << c.attribute;
        // Faults are kept in level order, so the last one names level 1 if b was mended and level
        // 0 otherwise.
        EXPECT_NE(
            d.faults().back().find(c.fault ? "Level 1 of root/adventure/m" : "Level 0 of root/adventure/m"),
            std::string::npos)
            << d.faults().back();
    }
}

TEST(LevelDescriptions, BoardsTooLargeForAGridAreReadEmpty) {
    // The valid flower count keeps flower faults out of the list, so the two faults counted below
    // come from the boards alone.
    const LevelDescriptions d(
        "root/adventure",
        WriteLevels("<boards><huge width=\"100000\" height=\"3\" cells=\"1,1\"/>"
                    "<negative width=\"3\" height=\"-2\"/></boards>"
                    "<adventure flowers_count=\"4\"><m><a board=\"huge\"/><b board=\"negative\"/>"
                    "</m></adventure>\n"));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(d.level("m", i).board.width, 0);
        EXPECT_EQ(d.level("m", i).board.height, 0);
        EXPECT_TRUE(d.level("m", i).board.cells.empty());
    }
    ASSERT_EQ(d.faults().size(), 2u);
    EXPECT_NE(d.faults()[0].find("board huge of 100000 x 3"), std::string::npos) << d.faults()[0];
}

// A file that cannot be opened is logged and leaves no locations; a damaged one keeps what
// was read before the damage.
TEST(LevelDescriptions, TheGamePathAloneReadsTheProgramsLevelsFile) {
    // An empty boards element is enough for locations to be read. The text ends after the complete
    // level a, so a cut further on still leaves one level.
    const std::string head = "<root><boards/><adventure flowers_count=\"4\"><m><a/>";
    const struct {
        const char* name;
        // A std::string, because the "not xml" bytes begin with a zero that would end a plain C
        // string at once.
        std::string text;
        bool exists;
        int32_t levels;  // of the location "m"; -1: no locations
        bool logged;
    } cases[] = {
        {"good", head + "<b/></m></adventure><survival_time time=\"30\"/></root>", true, 2, false},
        {"missing", "", false, -1, true},
        {"cut inside an element", head + "<b flowers_cou", true, 1, false},
        {"not xml", std::string("\0\xff<<&;>\x01", 9), true, -1, false},
        {"empty", "", true, -1, false},
    };
    for (const auto& c : cases) {
        // Has to exist before the relative paths below are used, and gives each case a folder
        // without the previous case's file.
        const kandrel::test::ProgramFolder folder;
        if (c.exists) kandrel::test::WriteFileBytes("xml/levels.xml", c.text);
        // The log may already hold text from earlier, so only what is added past this length is
        // searched.
        const size_t before = kandrel::test::GameLogText().size();
        const LevelDescriptions d("root/adventure");
        const std::string added = kandrel::test::GameLogText().substr(before);
        EXPECT_EQ(d.game_path(), "root/adventure") << c.name;
        if (c.levels < 0) {
            EXPECT_TRUE(d.locations().empty()) << c.name;
            EXPECT_EQ(ErrorOf([&] { d.level_count("m"); }), "Location not exist") << c.name;
        } else {
            EXPECT_EQ(d.level_count("m"), c.levels) << c.name;
            EXPECT_EQ(d.level("m", 0).flowers_count, 4) << c.name;
        }
        // Only the good file gets as far as its survival time; the others keep the default of 60.
        EXPECT_FLOAT_EQ(d.survival_time(), c.levels == 2 ? 30.0f : 60.0f) << c.name;
        // Compared in both directions: a damaged or empty file that could be opened must not bring
        // this message.
        EXPECT_EQ(added.find("Cannot read the levels file xml/levels.xml") != std::string::npos, c.logged)
            << c.name << ": " << added;
    }
}
