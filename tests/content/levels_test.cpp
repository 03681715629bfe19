// The levels and the story: every rule the level reader, the map and the tutorials rely on.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "pack.h"

namespace contenttest {
namespace {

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
        std::string error;
        root = LoadTree(InPack("xml/levels.xml"), error);
        ASSERT_NE(root, nullptr) << error;
        ASSERT_EQ(root->name, "root");
        texts = Flatten(InPack("xml/en/en.xml"));
        ASSERT_NE(root->child("boards"), nullptr);
        ReadMaps("boards", boards);
        ReadMaps("puzzle_maps", puzzles);
    }
    void ReadMaps(const std::string& tag, std::map<std::string, Map>& out) {
        const Node* maps = root->child(tag);
        ASSERT_NE(maps, nullptr) << tag;
        for (const auto& n : maps->children) {
            Map m;
            ASSERT_TRUE(StrictInt(n->attr("width"), m.width)) << n->name;
            ASSERT_TRUE(StrictInt(n->attr("height"), m.height)) << n->name;
            m.cells = GameIntList(n->attr("cells"));
            m.position = GameIntList(n->attr("position"));
            m.dimensions = GameIntList(n->attr("dimensions"));
            out[n->name] = m;
        }
    }
    // A level's attribute after the game's defaults.
    static std::string Value(const Node& game, const Node& level, const std::string& name) {
        return level.has(name) ? level.attr(name) : game.attr(name);
    }

    std::shared_ptr<Node> root;
    Flat texts;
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
        const Node* g = root->child(game);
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
                    ASSERT_TRUE(puzzles.count(lv->attr("puzzle_map"))) << where;
                    const Map& p = puzzles.at(lv->attr("puzzle_map"));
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
        EXPECT_GT(std::atof(root->find("comb_prob")->attr(a).c_str()), 0) << a;
        int v = 0;
        EXPECT_TRUE(StrictInt(root->find("comb_price")->attr(a), v) && v > 0) << a;
    }
    int v = 0;
    EXPECT_TRUE(StrictInt(root->find("comb_price")->attr("butterfly"), v) && v > 0);
    for (const char* a : {"cut", "heal_all_ill", "heal_all"})
        EXPECT_TRUE(StrictInt(root->find("bonus_price")->attr(a), v) && v > 0) << a;
    int groups = 0, points = 0, turns = 0;
    for (int n = 1; root->find("puzzle_points/group_" + std::to_string(n)); ++n, ++groups) {
        const Node* g = root->find("puzzle_points/group_" + std::to_string(n));
        EXPECT_TRUE(StrictInt(g->attr("points"), points) && points > 0) << n;
        EXPECT_TRUE(StrictInt(g->attr("turns"), turns) && turns > 0) << n;
    }
    EXPECT_GE(groups, 1);
    EXPECT_GT(std::atof(root->find("survival_time")->attr("time").c_str()), 0);
    // Missing counts would give no lives at all.
    const Node* lives = root->find("lives/at_start");
    ASSERT_NE(lives, nullptr);
    EXPECT_TRUE(StrictInt(lives->attr("adventure"), v) && v >= 1);
    // More than one survival life would leave the player on an empty survival map after a loss.
    EXPECT_TRUE(StrictInt(lives->attr("survival"), v) && v == 1);
}

TEST_F(Levels, TheStoryOpensEveryLocationAndTellsEveryStage) {
    const Node* adv = root->child("adventure");
    ASSERT_NE(adv, nullptr);
    const Node* pre = adv->child("prehistory");
    ASSERT_NE(pre, nullptr);
    EXPECT_TRUE(pre->children.empty());
    EXPECT_EQ(pre->attr("enable"), "grandma_home");
    // Walk what completing each location opens, from the start.
    std::set<std::string> opened = {"prehistory"};
    std::vector<std::string> queue = {"prehistory"};
    bool bonus = false, survival = false;
    int depth = 0;
    while (!queue.empty()) {
        const Node* loc = adv->child(queue.front());
        queue.erase(queue.begin());
        ASSERT_NE(loc, nullptr);
        const int count = int(loc->children.size());
        for (int stage = 0; stage <= count; ++stage) {
            const std::string b = "root/start_location/" + loc->name + "/p" + std::to_string(stage) + "/@";
            EXPECT_TRUE(texts.keys.count(b + "text") || texts.keys.count(b + "ph0")) << b;
        }
        if (loc->name == "grandma_home") bonus = !loc->attr("enable_bonuses").empty();
        if (loc->attr("enable_mode") == "survival") survival = depth <= 3;
        for (const std::string& next : {loc->attr("enable")})
            if (!next.empty() && opened.insert(next).second) queue.push_back(next);
        ++depth;
    }
    EXPECT_GE(opened.size(), 8u);
    EXPECT_EQ(opened.size(), adv->children.size()) << "a location nothing opens";
    EXPECT_TRUE(bonus) << "grandma_home enables no bonus kind";
    EXPECT_TRUE(survival) << "survival is not opened early";
    const Node* s = root->find("survival/survival");
    ASSERT_NE(s, nullptr);
    ASSERT_FALSE(s->children.empty());
    EXPECT_EQ(s->children[0]->attr("mode"), "survival");
}

TEST_F(Levels, TheTutorialLevelsMatchTheirLessons) {
    const Node* adv = root->child("adventure");
    const Node* home = adv->child("grandma_home");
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
    const Flat skin = Flatten(InPack("xml/en/skin_en.xml"));
    const std::vector<int> size = GameIntList(skin.keys.at("root/cell_skin/simple/cell/@dimensions"));
    const std::vector<int> gap = GameIntList(skin.keys.at("root/cell_skin/simple/cell/@offset"));
    const std::vector<int> off = GameIntList(skin.keys.at("root/cell_skin/simple/selection_down/@offset"));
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
