// The levels and the story, read by the game's own level reader and validator, and the rules of
// the pack that the validator does not know: the story's dialogues, every level kind and
// mechanic met, solvable puzzle pictures and the tutorial's fixed hint points.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>

#include "game/levels/LevelsValidation.h"
#include "game/session/LevelDescriptions.h"
#include "pack.h"

namespace contenttest {
namespace {

using zelvo::kandrel::BoardMap;
using zelvo::kandrel::LevelDescription;
using zelvo::kandrel::LevelDescriptions;

constexpr int kPresent = 1, kArrival = 4, kIce = 8;

class Levels : public ::testing::Test {
protected:
    Levels()
        : adventure("root/adventure", InPack("xml/levels.xml")),
          survival("root/survival", InPack("xml/levels.xml")) {}

    LevelDescriptions adventure;
    LevelDescriptions survival;
    std::map<std::string, std::string> texts = Flatten(InPack("xml/en/en.xml"));
};

// Runs of one value along the board's three lines; odd rows are shifted right by half a cell.
bool HasLineOfThree(const std::vector<int32_t>& v, int w, int h, int skip) {
    auto at = [&](int c, int r) { return c < 0 || r < 0 || c >= w || r >= h ? -1 : v[size_t(r * w + c)]; };
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            const int k = at(c, r);
            if (k == skip) continue;
            // Right, down-right and down-left from (c, r).
            if (at(c + 1, r) == k && at(c + 2, r) == k) return true;
            const int dr = (r & 1) ? c + 1 : c, dl = (r & 1) ? c : c - 1;
            const int dr2 = ((r + 1) & 1) ? dr + 1 : dr, dl2 = ((r + 1) & 1) ? dl : dl - 1;
            if (at(dr, r + 1) == k && at(dr2, r + 2) == k) return true;
            if (at(dl, r + 1) == k && at(dl2, r + 2) == k) return true;
        }
    return false;
}

TEST_F(Levels, TheGamesValidatorFindsNoFault) {
    for (const std::string& fault : zelvo::kandrel::validate_levels_file(InPack("xml/levels.xml")))
        ADD_FAILURE() << fault;
    EXPECT_TRUE(adventure.faults().empty());
    EXPECT_TRUE(survival.faults().empty());
    EXPECT_GE(adventure.locations().size(), 8u);
}

TEST_F(Levels, EveryLevelKindAndMechanicIsMetOnPlayableBoards) {
    std::set<std::string> modes, mechanics;
    for (const LevelDescriptions* game : {&adventure, &survival})
        for (const auto& [name, location] : game->locations())
            for (const LevelDescription& level : location.levels) {
                const std::string where = name + " level " + std::to_string(level.index);
                modes.insert(level.mode);
                const BoardMap& b = level.board;
                for (size_t i = 0; i < b.cells.size(); ++i) {
                    if (b.cells[i] & kIce) mechanics.insert("ice");
                    if (b.cells[i] & kArrival) {
                        mechanics.insert("arrival");
                        // Arrival points lie below the top row.
                        EXPECT_GE(int(i) / b.width, 1) << where;
                    }
                }
                if (level.ill > 0) mechanics.insert("ill");
                if (level.grass > 0) mechanics.insert("grass");
                if (level.combs > 0) mechanics.insert("combs");
                if (level.butterfly > 0) mechanics.insert("butterfly");
                if (level.dec_turns > 0) mechanics.insert("dec_turns");
                if (level.mode == "clear_weed" || level.mode == "clear_web" || level.mode == "fairy") {
                    EXPECT_GT(level.percent, 0) << where << ": nothing to clear";
                }
                if (level.mode == "gather_flowers") {
                    EXPECT_GT(level.count, 0) << where << ": nothing to gather";
                }
                // The board stays on the screen, clear of the left column of controls.
                EXPECT_GE(b.position.x, 150) << where;
                EXPECT_LE(b.position.x + b.dimensions.x, 800) << where;
                EXPECT_LE(b.position.y + b.dimensions.y, 600) << where;
                // Buyers stand at the right: a level with buyers keeps the board left of them.
                if (level.combs > 0) {
                    EXPECT_LE(b.position.x + b.dimensions.x, 611) << where;
                }
                if (level.mode == "puzzle") {
                    const BoardMap& p = level.puzzle_map;
                    for (int32_t v : p.cells)
                        EXPECT_LE(v, level.flowers_count) << where << ": a kind not in play";
                    // Three alike in a line would chain away the moment they met.
                    EXPECT_FALSE(HasLineOfThree(p.cells, p.width, p.height, 0)) << where;
                }
            }
    EXPECT_EQ(modes, (std::set<std::string>{"gather_flowers", "clear_weed", "clear_web", "fairy", "puzzle",
                                            "survival"}));
    for (const char* m : {"ice", "arrival", "ill", "grass", "combs", "butterfly", "dec_turns"})
        EXPECT_TRUE(mechanics.count(m)) << "no level uses " << m;
    // The helper sees lines in all three directions.
    EXPECT_TRUE(HasLineOfThree({1, 1, 1, 0}, 4, 1, 0));
    EXPECT_TRUE(HasLineOfThree({2, 0, 0, 2, 0, 0, 0, 2, 0}, 3, 3, 0));  // (0,0) (0,1) (1,2)
    EXPECT_FALSE(HasLineOfThree({2, 0, 0, 2, 0, 0, 2, 0, 0}, 3, 3, 0));
}

TEST_F(Levels, TheStoryOpensEveryLocationAndTellsEveryStage) {
    std::set<std::string> opened = {"prehistory"};
    std::vector<std::string> queue = {"prehistory"};
    int order = 0, survivalAt = -1, money = 0, prizes = 0;
    while (!queue.empty()) {
        const zelvo::kandrel::LocationDescription& loc = adventure.location(queue.front());
        queue.erase(queue.begin());
        // The dialogue's stage is the number of levels won, up to the count after the last.
        for (size_t stage = 0; stage <= loc.levels.size(); ++stage) {
            const std::string b = "root/start_location/" + loc.name + "/p" + std::to_string(stage) + "/@";
            EXPECT_TRUE(texts.count(b + "text") || texts.count(b + "ph0")) << b;
        }
        if (loc.enable_mode == "survival" && survivalAt < 0) survivalAt = order;
        money += loc.money_prize > 0;
        prizes += !loc.bonus_prize.empty();
        for (const std::string& next : loc.enable)
            if (opened.insert(next).second) queue.push_back(next);
        ++order;
    }
    EXPECT_EQ(opened.size(), adventure.locations().size()) << "a location nothing opens";
    EXPECT_GE(survivalAt, 0);
    EXPECT_LE(survivalAt, 3) << "survival opens late";
    EXPECT_GE(money, 2);
    EXPECT_GE(prizes, 2);
}

TEST_F(Levels, TheFirstTutorialsHintsFallOnItsLessonTriangles) {
    const LevelDescription& first = adventure.level("grandma_home", 0);
    const BoardMap& b = first.board;
    EXPECT_EQ(first.percent, 0.0f);
    EXPECT_EQ(first.grass, 0.0f);
    EXPECT_EQ(first.ill, 0.0f);
    // The hints are drawn at fixed points, so the cell geometry and the board origin must put the
    // lesson triangles there: (370, 365) over (4,7) (5,7) (5,8), (145, 320) over (0,6) (1,6) (0,7).
    const std::map<std::string, std::string> skin = Flatten(InPack("xml/en/skin_en.xml"));
    const std::string s = "root/cell_skin/" + first.skin_size_set;
    const std::vector<int> size = Numbers(skin.at(s + "/cell/@dimensions"));
    const std::vector<int> gap = Numbers(skin.at(s + "/cell/@offset"));
    const std::vector<int> off = Numbers(skin.at(s + "/selection_down/@offset"));
    const int w = size[0], h = size[1], gx = gap[0], gy = gap[1];
    EXPECT_EQ(4 * (w + gx) + w / 2, 225);
    EXPECT_EQ(h + gy, 45);
    // The selection picture of two flowers on top and one below lies around the point as far
    // from the three flowers' centres: midway between the two on top, below them by the row's
    // height less that distance.
    auto hint = [&](int c, int r) {
        const double row = h + gy, half = (w + gx) / 2.0;
        const double below_top = row - (half * half + row * row) / (2 * row);
        const int x = b.position.x + c * (w + gx) + (r & 1 ? w / 2 : 0) + w / 2 + (w + gx) / 2 + off[0];
        const int y = b.position.y + r * (h + gy) + h / 2 + static_cast<int>(std::lround(below_top)) + off[1];
        return std::pair{x, y};
    };
    EXPECT_EQ(hint(4, 7), (std::pair{370, 365}));
    EXPECT_EQ(hint(0, 6), (std::pair{145, 320}));
    // The move balloons open up and to the left from cells (5, 7) and (4, 8).
    EXPECT_GE(b.position.x + 5 * (w + gx) + w / 2, 400);
    EXPECT_GE(b.position.x + 4 * (w + gx), 350);
}

}  // namespace
}  // namespace contenttest
