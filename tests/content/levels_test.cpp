// The levels and the story: every rule the level reader, the map and the tutorials rely on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "framework/plinth/XmlDocument.h"
#include "framework/plinth/XmlProperties.h"
#include "pack.h"

namespace contenttest {
namespace {

using zelvo::plinth::xml::Node;

constexpr int kPresent = 1, kFairy = 2, kArrival = 4, kIce = 8;
const std::set<std::string> kModes = {"gather_flowers", "clear_weed", "clear_web",
                                      "fairy",          "puzzle",     "survival"};

struct Map {
    int width = 0, height = 0;
    std::vector<int> cells, position, dimensions;
};

class Levels : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(ParseError(InPack("xml/levels.xml")), "");
        ASSERT_TRUE(document.load(InPack("xml/levels.xml")));
        root = document.find("root");
        ASSERT_NE(root, nullptr);
        texts = Flatten(InPack("xml/en/en.xml"));
        ASSERT_NE(document.find("root/boards"), nullptr);
        ReadMaps("boards", boards);
        ReadMaps("puzzle_maps", puzzles);
    }
    void ReadMaps(const std::string& tag, std::map<std::string, Map>& out) {
        const auto maps = document.find("root/" + tag);
        ASSERT_NE(maps, nullptr) << tag;
        for (const auto& n : maps->children) {
            Map m;
            ASSERT_TRUE(StrictInt(Attr(*n, "width"), m.width)) << n->name;
            ASSERT_TRUE(StrictInt(Attr(*n, "height"), m.height)) << n->name;
            m.cells = Numbers(Attr(*n, "cells"));
            m.position = Numbers(Attr(*n, "position"));
            m.dimensions = Numbers(Attr(*n, "dimensions"));
            out[n->name] = m;
        }
    }
    // A level's attribute after the game's defaults.
    static std::string Value(const Node& game, const Node& level, const std::string& name) {
        return Has(level, name) ? Attr(level, name) : Attr(game, name);
    }

    zelvo::plinth::xml::Document document;
    std::shared_ptr<Node> root;
    std::map<std::string, std::string> texts;
    std::map<std::string, Map> boards, puzzles;
};

// Runs of one value along the board's three lines; offset rows shift right by half a cell.
bool HasLineOfThree(const std::vector<int>& v, int w, int h, int skip) {
    auto at = [&](int c, int r) { return c < 0 || r < 0 || c >= w || r >= h ? -1 : v[size_t(r * w + c)]; };
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            const int k = at(c, r);
            if (k == skip) continue;
            const bool odd = r & 1;
            // Right, down-right and down-left from (c, r).
            if (at(c + 1, r) == k && at(c + 2, r) == k) return true;
            const int dr = odd ? c + 1 : c, dl = odd ? c : c - 1;
            const int dr2 = (r + 1) & 1 ? dr + 1 : dr, dl2 = (r + 1) & 1 ? dl : dl - 1;
            if (at(dr, r + 1) == k && at(dr2, r + 2) == k) return true;
            if (at(dl, r + 1) == k && at(dl2, r + 2) == k) return true;
        }
    return false;
}

TEST_F(Levels, BoardsAndPuzzleMapsHoldExactlyTheirCells) {
    ASSERT_FALSE(boards.empty());
    for (const auto* maps : {&boards, &puzzles})
        for (const auto& [name, m] : *maps) {
            EXPECT_EQ(m.cells.size(), size_t(m.width * m.height)) << name;
            EXPECT_EQ(m.position.size(), 2u) << name;
            EXPECT_EQ(m.dimensions.size(), 2u) << name;
        }
    for (const auto& [name, m] : boards)
        for (size_t i = 0; i < m.cells.size(); ++i) {
            EXPECT_EQ(m.cells[i] & ~31, 0) << name << " cell " << i;
            // Arrival points lie below the top row.
            if (m.cells[i] & kArrival) {
                EXPECT_GE(int(i) / m.width, 1) << name;
            }
            if (m.cells[i]) {
                EXPECT_TRUE(m.cells[i] & kPresent) << name << " cell " << i;
            }
        }
    EXPECT_TRUE(HasLineOfThree({1, 1, 1, 0}, 4, 1, 0));
    EXPECT_TRUE(HasLineOfThree({2, 0, 0, 2, 0, 0, 0, 2, 0}, 3, 3, 0));  // (0,0) (0,1) (1,2)
    EXPECT_FALSE(HasLineOfThree({2, 0, 0, 2, 0, 0, 2, 0, 0}, 3, 3, 0));
}

TEST_F(Levels, EveryLevelReadsAsAPlayableLevel) {
    std::set<std::string> modes, mechanics;
    for (const char* game : {"adventure", "survival"}) {
        const Node* g = Child(*root, game);
        ASSERT_NE(g, nullptr) << game;
        for (const auto& loc : g->children)
            for (const auto& lv : loc->children) {
                const std::string where =
                    std::string(game) + "/" + loc->name + "/" + std::to_string(&lv - &loc->children[0]);
                const std::string mode = Value(*g, *lv, "mode");
                EXPECT_TRUE(kModes.count(mode)) << where << " mode " << mode;
                modes.insert(mode);
                const int flowers = std::atoi(Value(*g, *lv, "flowers_count").c_str());
                EXPECT_TRUE(flowers >= 3 && flowers <= 8) << where;
                EXPECT_GE(std::atoi(Value(*g, *lv, "dead_limit").c_str()), 1) << where;
                EXPECT_GE(std::atoi(Value(*g, *lv, "turns_to_ill").c_str()), 1) << where;
                ASSERT_TRUE(boards.count(Value(*g, *lv, "board"))) << where;
                const Map& b = boards.at(Value(*g, *lv, "board"));
                for (int c : b.cells) {
                    if (c & kIce) mechanics.insert("ice");
                    if (c & kArrival) mechanics.insert("arrival");
                }
                for (const char* m : {"ill", "grass", "combs", "butterfly", "percent", "dec_turns"})
                    if (std::atof(Value(*g, *lv, m).c_str()) > 0) mechanics.insert(m);
                if (mode == "fairy") {
                    EXPECT_GE(b.width, 6) << where;
                    EXPECT_GE(b.height, 8) << where;
                    for (auto [c, r] : {std::pair{2, 3}, {5, 3}, {5, 5}, {4, 7}, {3, 7}, {2, 5}})
                        EXPECT_EQ(b.cells[size_t(r * b.width + c)], kPresent | kFairy) << where;
                }
                if (mode == "puzzle") {
                    ASSERT_TRUE(puzzles.count(Attr(*lv, "puzzle_map"))) << where;
                    const Map& p = puzzles.at(Attr(*lv, "puzzle_map"));
                    ASSERT_EQ(p.cells.size(), b.cells.size()) << where;
                    for (size_t i = 0; i < p.cells.size(); ++i) {
                        if (p.cells[i] == 0) continue;
                        // The picture stands on turnable cells and asks only for kinds in play.
                        EXPECT_TRUE(b.cells[i] & kPresent) << where << " cell " << i;
                        EXPECT_FALSE(b.cells[i] & kIce) << where << " cell " << i;
                        EXPECT_LE(p.cells[i], flowers) << where << " cell " << i;
                    }
                    // Three alike in a line would chain away the moment they met.
                    EXPECT_FALSE(HasLineOfThree(p.cells, p.width, p.height, 0)) << where;
                }
            }
    }
    EXPECT_EQ(modes, kModes);
    for (const char* m : {"ice", "arrival", "ill", "grass", "combs", "butterfly", "percent", "dec_turns"})
        EXPECT_TRUE(mechanics.count(m)) << "no level uses " << m;
}

TEST_F(Levels, PricesProbabilitiesPointsAndLives) {
    for (const char* a : {"small", "quadro", "penta", "large"}) {
        EXPECT_GT(std::atof(Attr(*document.find("root/comb_prob"), a).c_str()), 0) << a;
        int v = 0;
        EXPECT_TRUE(StrictInt(Attr(*document.find("root/comb_price"), a), v) && v > 0) << a;
    }
    int v = 0;
    EXPECT_TRUE(StrictInt(Attr(*document.find("root/comb_price"), "butterfly"), v) && v > 0);
    for (const char* a : {"cut", "heal_all_ill", "heal_all"})
        EXPECT_TRUE(StrictInt(Attr(*document.find("root/bonus_price"), a), v) && v > 0) << a;
    // The point groups and the lives are read as flat properties, the way the game reads them.
    zelvo::plinth::XmlProperties props;
    ASSERT_TRUE(props.load(InPack("xml/levels.xml")));
    int groups = 0, points = 0, turns = 0;
    for (int n = 1; props.has("puzzle_points/group_" + std::to_string(n) + "/@points"); ++n, ++groups) {
        const std::string g = "puzzle_points/group_" + std::to_string(n);
        EXPECT_TRUE(StrictInt(props[g + "/@points"], points) && points > 0) << n;
        EXPECT_TRUE(StrictInt(props[g + "/@turns"], turns) && turns > 0) << n;
    }
    EXPECT_GE(groups, 1);
    EXPECT_GT(std::atof(props["survival_time/@time"].c_str()), 0);
    // A missing count would start the game with no lives at all.
    EXPECT_TRUE(StrictInt(props["lives/at_start/@adventure"], v) && v >= 1);
    // More than one survival life would leave the player on an empty survival map after a loss.
    EXPECT_TRUE(StrictInt(props["lives/at_start/@survival"], v) && v == 1);
}

TEST_F(Levels, TheStoryOpensEveryLocationAndTellsEveryStage) {
    const Node* adv = Child(*root, "adventure");
    ASSERT_NE(adv, nullptr);
    const Node* pre = Child(*adv, "prehistory");
    ASSERT_NE(pre, nullptr);
    EXPECT_TRUE(pre->children.empty());
    EXPECT_EQ(Attr(*pre, "enable"), "grandma_home");
    // Walk what completing each location opens, from the start.
    std::set<std::string> opened = {"prehistory"};
    std::vector<std::string> queue = {"prehistory"};
    bool bonus = false, survival = false;
    int depth = 0;
    while (!queue.empty()) {
        const Node* loc = Child(*adv, queue.front());
        queue.erase(queue.begin());
        ASSERT_NE(loc, nullptr);
        const int count = int(loc->children.size());
        for (int stage = 0; stage <= count; ++stage) {
            const std::string b = "root/start_location/" + loc->name + "/p" + std::to_string(stage) + "/@";
            EXPECT_TRUE(texts.count(b + "text") || texts.count(b + "ph0")) << b;
        }
        if (loc->name == "grandma_home") bonus = !Attr(*loc, "enable_bonuses").empty();
        if (Attr(*loc, "enable_mode") == "survival") survival = depth <= 3;
        for (const std::string& next : {Attr(*loc, "enable")})
            if (!next.empty() && opened.insert(next).second) queue.push_back(next);
        ++depth;
    }
    EXPECT_GE(opened.size(), 8u);
    EXPECT_EQ(opened.size(), adv->children.size()) << "a location nothing opens";
    EXPECT_TRUE(bonus) << "grandma_home enables no bonus kind";
    EXPECT_TRUE(survival) << "survival is not opened early";
    const auto s = document.find("root/survival/survival");
    ASSERT_NE(s, nullptr);
    ASSERT_FALSE(s->children.empty());
    EXPECT_EQ(Attr(*s->children[0], "mode"), "survival");
}

TEST_F(Levels, TheTutorialLevelsMatchTheirLessons) {
    const Node* adv = Child(*root, "adventure");
    const Node* home = Child(*adv, "grandma_home");
    ASSERT_NE(home, nullptr);
    ASSERT_GE(home->children.size(), 2u);
    const Node& first = *home->children[0];
    EXPECT_EQ(Value(*adv, first, "mode"), "gather_flowers");
    EXPECT_EQ(Value(*adv, first, "flowers_count"), "8");
    EXPECT_EQ(std::atof(Value(*adv, first, "percent").c_str()), 0.0);
    EXPECT_EQ(std::atof(Value(*adv, first, "grass").c_str()), 0.0);
    EXPECT_EQ(Value(*adv, first, "skin_size_set"), "simple");
    const Map& b = boards.at(Value(*adv, first, "board"));
    EXPECT_GE(b.width, 6);
    EXPECT_GE(b.height, 9);
    for (auto [c, r] : {std::pair{4, 7}, {5, 7}, {5, 8}, {4, 8}, {3, 8}, {0, 6}, {1, 6}, {0, 7}})
        EXPECT_EQ(b.cells[size_t(r * b.width + c)], kPresent) << c << "," << r;
    // The hints are drawn at fixed points, so the cell geometry and board origin must put the
    // lesson triangles there: (370, 365) over (4,7) (5,7) (5,8) and (145, 320) over (0,6) (1,6) (0,7).
    const std::map<std::string, std::string> skin = Flatten(InPack("xml/en/skin_en.xml"));
    const std::vector<int> size = Numbers(skin.at("root/cell_skin/simple/cell/@dimensions"));
    const std::vector<int> gap = Numbers(skin.at("root/cell_skin/simple/cell/@offset"));
    const std::vector<int> off = Numbers(skin.at("root/cell_skin/simple/selection_down/@offset"));
    const int w = size[0], h = size[1], gx = gap[0], gy = gap[1];
    EXPECT_EQ(4 * (w + gx) + w / 2, 225);
    EXPECT_EQ(h + gy, 45);
    auto hint = [&](int c, int r) {
        const int x = b.position[0] + c * (w + gx) + (r & 1 ? w / 2 : 0) + (2 * w - gx) / 2 + off[0];
        const int y = b.position[1] + r * (h + gy) + (2 * h - gy) / 2 + off[1];
        return std::pair{x, y};
    };
    EXPECT_EQ(hint(4, 7), (std::pair{370, 365}));
    EXPECT_EQ(hint(0, 6), (std::pair{145, 320}));
    // The move balloons open up and to the left from cells (5, 7) and (4, 8).
    EXPECT_GE(b.position[0] + 5 * (w + gx) + w / 2, 400);
    const Node& second = *home->children[1];
    EXPECT_NE(Value(*adv, second, "mode"), "puzzle");
    EXPECT_GE(std::atoi(Value(*adv, second, "combs").c_str()), 3);
}

}  // namespace
}  // namespace contenttest
