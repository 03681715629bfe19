/*
 * Checks validate_levels_file against one levels text that keeps the rules and against copies of
 * it broken in one place. GoodLevels builds the sound text, with Ones and FairyCells supplying the
 * long cell lists; Validate writes a text to disk and hands back the validator's faults; Joined
 * turns them into one string to compare or search. The table test starts from a new copy for each
 * case, so no edit reaches the next one. Edits are located by their exact text, so a change to
 * GoodLevels may have to be carried into the table.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/levels/LevelsValidation.h"
#include "support/test_env.h"

using namespace zelvo::kandrel;

namespace {

// The comma goes before a number, except the first, so the list has none at its ends: Ones(3)
// gives 1,1,1 and Ones(0) an empty string.
std::string Ones(int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += i ? ",1" : "1";
    return s;
}

// 6 x 8 with the fairy's six bindings.
std::string FairyCells() {
    // The cells run row by row, 48 in all. They are parted by spaces where the other boards use
    // commas, so the sound file covers both spellings.
    std::string s;
    for (int r = 0; r < 8; ++r) {
        for (int c = 0; c < 6; ++c) {
            // c is the column and r the row, both from 0. These six cells get 3 and the other 42
            // get 1; c 2, r 3, for example, is entry 3 * 6 + 2 = 20 of the list, counted from 0.
            const bool bound = (c == 2 && r == 3) || (c == 5 && r == 3) || (c == 5 && r == 5) ||
                               (c == 4 && r == 7) || (c == 3 && r == 7) || (c == 2 && r == 5);
            s += std::string(s.empty() ? "" : " ") + (bound ? "3" : "1");
        }
    }
    return s;
}

// A small file that keeps every rule.
std::string GoodLevels() {
    // Sizes and lists must agree: Ones(54) fills the 6 x 9 of tut, and plain and pic hold 9
    // numbers for 3 x 3. The puzzle level names no board while its section names plain, and a case
    // relies on that: giving the level the board tut sets 54 cells against the 9 of pic. The 5
    // that ends plain keeps its list from matching inside the ones of tut, which comes earlier in
    // the text.
    return "<root>\n"
           "<boards>\n"
           " <tut width=\"6\" height=\"9\" cells=\"" +
           Ones(54) +
           "\" position=\"10 10\" dimensions=\"300 400\"/>\n"
           " <fairy width=\"6\" height=\"8\" cells=\"" +
           FairyCells() +
           "\"/>\n"
           " <plain width=\"3\" height=\"3\" cells=\"1,1,1,1,1,1,1,1,5\"/>\n"
           "</boards>\n"
           "<puzzle_maps><pic width=\"3\" height=\"3\" cells=\"1,2,0,0,3,8,0,0,1\"/></puzzle_maps>\n"
           "<adventure dead_limit=\"3\" turns_to_ill=\"5\" flowers_count=\"5\" board=\"plain\">\n"
           " <prehistory enable=\"grandma_home\"/>\n"
           " <grandma_home enable_bonuses=\"cut\">\n"
           "  <l0 mode=\"gather_flowers\" board=\"tut\" flowers_count=\"8\" skin_size_set=\"simple\"/>\n"
           "  <l1 mode=\"gather_flowers\" combs=\"3\"/>\n"
           " </grandma_home>\n"
           " <forest enable_mode=\"survival\">\n"
           "  <l0 mode=\"fairy\" board=\"fairy\"/>\n"
           "  <l1 mode=\"puzzle\" puzzle_map=\"pic\"/>\n"
           "  <l2 mode=\"clear_weed\" percent=\"0.5\" ill=\"0.1\" grass=\"0.1\"/>\n"
           " </forest>\n"
           "</adventure>\n"
           "<survival dead_limit=\"1\" turns_to_ill=\"5\" flowers_count=\"6\" board=\"plain\">\n"
           " <survival><l0 mode=\"survival\"/></survival>\n"
           "</survival>\n"
           "<comb_prob small=\"1\" quadro=\"0.5\" penta=\"0.25\" large=\"0.1\"/>\n"
           "<comb_price small=\"10\" quadro=\"20\" penta=\"30\" large=\"40\" butterfly=\"50\"/>\n"
           "<bonus_price cut=\"100\" heal_all_ill=\"150\" heal_all=\"200\"/>\n"
           "<puzzle_points><group_1 points=\"100\" turns=\"10\"/><group_2 points=\"50\" "
           "turns=\"20\"/></puzzle_points>\n"
           "<survival_time time=\"60\"/>\n"
           "<lives><at_start adventure=\"3\" survival=\"1\"/></lives>\n"
           "</root>\n";
}

// The validator takes a path, not a text, so the text has to pass through a real file first.
std::vector<std::string> Validate(const std::string& text) {
    const std::string path = kandrel::test::MakeTempDir("levels") + "/levels.xml";
    kandrel::test::WriteFileBytes(path, text);
    return validate_levels_file(path);
}

// An empty list gives an empty string, which is what the sound file is compared with. The newline
// after each message keeps a searched phrase from matching across two faults.
std::string Joined(const std::vector<std::string>& faults) {
    std::string s;
    for (const auto& f : faults) s += f + "\n";
    return s;
}

}  // namespace

// Comparing the text instead of a count makes a failing run print the faults. The table test leans
// on this one: a fault found there can be put down to the edit only if the unedited text has none.
TEST(LevelsValidation, ASoundFileHasNoFaults) { EXPECT_EQ(Joined(Validate(GoodLevels())), ""); }

TEST(LevelsValidation, EachBrokenRuleIsNamed) {
    // Several cases differ by a single character, to pin how strictly values are read: a space
    // before a comma leaves 8 numbers counted, and a trailing space or the letter O in 5O makes a
    // value no number. The size of a number matters too: 1e39 is beyond the range of a float and
    // is expected as not a number, while 1e30 fits a float and must be caught by the upper limit
    // of 1000000.
    const struct {
        const char* from;
        const char* to;
        const char* fault;
    } cases[] = {
        {"1,1,1,1,1,1,1,1,5", "1,1,1,1,1,1,1,1 ,5", "board plain: cells holds 8 numbers"},
        {"1,1,1,1,1,1,1,1,5", "1,1,1,1,1,1,1,1,64", "board plain: the cell value 64"},
        {"<plain width=\"3\"", "<plain width=\"0\"", "board plain: width and height"},
        {"position=\"10 10\"", "position=\"10 ,10\"", "board tut: position needs exactly two numbers"},
        {"1,2,0,0,3,8,0,0,1", "1,2,0,0,3,9,0,0,1", "puzzle map pic: the cell value 9"},
        {"cells=\"1,2,0,0,3,8,0,0,1\"", "width=\"2\" height=\"1\" cells=\"1,2\"",
         "forest level 1: the puzzle map"},
        {"<adventure dead_limit=\"3\"", "<adventure dead_limit=\"0\"", "dead_limit must be at least 1"},
        {"turns_to_ill=\"5\" flowers_count=\"5\"", "turns_to_ill=\"0\" flowers_count=\"5\"",
         "turns_to_ill must be"},
        {"flowers_count=\"5\"", "flowers_count=\"2\"", "flowers_count 2 is outside 3..8"},
        {"mode=\"clear_weed\"", "mode=\"Clear_weed\"", "forest level 2: unknown mode \"Clear_weed\""},
        {"percent=\"0.5\"", "percent=\"1.5\"", "forest level 2: percent must lie in 0..1"},
        {"<l0 mode=\"fairy\" board=\"fairy\"/>", "<l0 mode=\"fairy\" board=\"tut\"/>",
         "forest level 0: a fairy board"},
        {"<l0 mode=\"fairy\" board=\"fairy\"/>", "<l0 mode=\"fairy\"/>",
         "a fairy board needs at least 6 x 8"},
        {"<l1 mode=\"puzzle\" puzzle_map=\"pic\"/>", "<l1 mode=\"puzzle\" puzzle_map=\"pic\" board=\"tut\"/>",
         "the puzzle map has another cell count"},
        {"board=\"plain\">\n <prehistory", "board=\"none\">\n <prehistory", "no usable board"},
        {" <prehistory enable=\"grandma_home\"/>", "", "the opening location prehistory is missing"},
        {"<prehistory enable=\"grandma_home\"/>", "<prehistory enable=\"forest\"/>",
         "must open grandma_home"},
        {"<prehistory enable=\"grandma_home\"/>", "<prehistory enable=\"grandma_home\"><l/></prehistory>",
         "prehistory: must have no levels"},
        {"flowers_count=\"8\" skin_size_set=\"simple\"", "flowers_count=\"7\" skin_size_set=\"simple\"",
         "the first-game tutorial needs"},
        {"<l1 mode=\"gather_flowers\" combs=\"3\"/>", "<l1 mode=\"gather_flowers\" combs=\"2\"/>",
         "the bouquets tutorial needs"},
        {"enable_bonuses=\"cut\"", "", "completing it must enable a bonus"},
        {"enable_mode=\"survival\"", "", "no location enables the survival mode"},
        {"<l0 mode=\"survival\"/>", "<l0 mode=\"gather_flowers\"/>", "needs a level with mode survival"},
        {"survival=\"1\"/>", "survival=\"2\"/>", "root/lives/at_start@survival must be 1"},
        {"adventure=\"3\"", "", "root/lives/at_start@adventure is missing"},
        {"points=\"50\"", "points=\"5O\"", "root/puzzle_points/group_2@points is not a number"},
        {"<group_1", "<group_0", "root/puzzle_points/group_1 is missing"},
        {"large=\"40\"", "large=\"40 \"", "root/comb_price@large is not a number"},
        {"heal_all=\"200\"", "", "root/bonus_price@heal_all is missing"},
        {"<survival_time time=\"60\"/>", "", "root/survival_time@time is missing"},
        {"quadro=\"0.5\"", "quadro=\"half\"", "root/comb_prob@quadro is not a number"},
        {"quadro=\"0.5\"", "quadro=\"nan\"", "root/comb_prob@quadro is not a number"},
        {"quadro=\"0.5\"", "quadro=\"1e39\"", "root/comb_prob@quadro is not a number"},
        {"time=\"60\"", "time=\"nan\"", "root/survival_time@time is not a number"},
        {"time=\"60\"", "time=\"inf\"", "root/survival_time@time is not a number"},
        {"time=\"60\"", "time=\"1e30\"", "root/survival_time@time must lie above 0 and up to 1000000"},
        {"time=\"60\"", "time=\"0\"", "root/survival_time@time must lie above 0"},
        {"time=\"60\"", "time=\"-5\"", "root/survival_time@time must lie above 0"},
    };
    for (const auto& c : cases) {
        std::string text = GoodLevels();
        // The first match is the one edited, so a text that occurs twice needs more around it:
        // turns_to_ill="5" stands in both sections, but followed by flowers_count="5" it stands
        // only in adventure.
        const size_t at = text.find(c.from);
        // Without a match, replace would be called with npos and throw. The assertion names the
        // stale text instead and ends the test, leaving the later cases unrun.
        ASSERT_NE(at, std::string::npos) << c.from;
        text.replace(at, std::string(c.from).size(), c.to);
        const std::string faults = Joined(Validate(text));
        // Searching for a part of the message lets one edit cause further faults without failing
        // the case; the whole list is printed when the expected one is absent.
        EXPECT_NE(faults.find(c.fault), std::string::npos) << "expected: " << c.fault << "\nfound:\n"
                                                           << faults;
    }
}

// Two early failures: a path where no file was written, and a readable file without its boards
// section, which must be reported by its path from the root.
TEST(LevelsValidation, FilesThatCannotBeRead) {
    EXPECT_NE(Joined(validate_levels_file(kandrel::test::TempRoot() + "/none.xml")).find("Cannot read"),
              std::string::npos);
    EXPECT_NE(Joined(Validate("<root><adventure/></root>")).find("root/boards is missing"),
              std::string::npos);
}
