// The first-game tutorial's board: its stored form, and that both lessons work on it.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "pack.h"
#include "zelvo/stream.h"

namespace contenttest {
namespace {

constexpr int kEmptyKind = 9;

struct Grid {
    int width = 0, height = 0;
    std::vector<int> kind, state, overlay, flags;
    int& at(int c, int r) { return kind[size_t(r * width + c)]; }
};

// The cell grid's stored form: version, count (-2 escapes a following count), the cells
// (version, type, state, age, overlay, flags), width, height.
Grid ReadBoard(const std::string& file) {
    Grid g;
    zelvo::io::IFStream in(file);
    int32_t version = 0, count = 0;
    in.read_int32(version);
    in.read_int32(count);
    if (count == -2) in.read_int32(count);
    for (int32_t i = 0; i < count; ++i) {
        int32_t v = 0, type = 0, state = 0, age = 0, overlay = 0, flags = 0;
        in.read_int32(v);
        in.read_int32(type);
        in.read_int32(state);
        in.read_int32(age);
        in.read_int32(overlay);
        in.read_int32(flags);
        g.kind.push_back(type);
        g.state.push_back(state);
        g.overlay.push_back(overlay);
        g.flags.push_back(flags);
    }
    int32_t w = 0, h = 0;
    in.read_int32(w);
    in.read_int32(h);
    g.width = w;
    g.height = h;
    return g;
}

// The chains through any cell: runs of three or more alike along a row or a diagonal.
std::set<std::set<std::pair<int, int>>> Chains(Grid& g) {
    std::set<std::set<std::pair<int, int>>> out;
    auto inside = [&](int c, int r) { return c >= 0 && r >= 0 && c < g.width && r < g.height; };
    for (int r = 0; r < g.height; ++r)
        for (int c = 0; c < g.width; ++c)
            for (int dir = 0; dir < 3; ++dir) {
                std::set<std::pair<int, int>> run = {{c, r}};
                for (int way : {-1, 1}) {
                    int cc = c, rr = r;
                    for (;;) {
                        const bool odd = rr & 1;
                        if (dir == 0)
                            cc += way;
                        else if (dir == 1)
                            cc += way > 0 ? (odd ? 1 : 0) : (odd ? 0 : -1), rr += way;
                        else
                            cc += way > 0 ? (odd ? 0 : -1) : (odd ? 1 : 0), rr += way;
                        if (!inside(cc, rr) || g.at(cc, rr) != g.at(c, r)) break;
                        run.insert({cc, rr});
                    }
                }
                if (run.size() >= 3) out.insert(run);
            }
    return out;
}

// A move: each flower goes one place on along the list, the last to the first place.
void Turn(Grid& g, std::vector<std::pair<int, int>> cells) {
    const int last = g.at(cells.back().first, cells.back().second);
    for (size_t i = cells.size() - 1; i > 0; --i)
        g.at(cells[i].first, cells[i].second) = g.at(cells[i - 1].first, cells[i - 1].second);
    g.at(cells[0].first, cells[0].second) = last;
}

TEST(TutorialBoard, StoredFormReadsBackAsAFullBoardOfNormalFlowers) {
    Grid g = ReadBoard(InPack("data/tutorial/board.dat"));
    ASSERT_GE(g.width, 6);
    ASSERT_GE(g.height, 9);
    ASSERT_EQ(g.kind.size(), size_t(g.width * g.height));
    for (size_t i = 0; i < g.kind.size(); ++i) {
        EXPECT_TRUE(g.kind[i] >= 0 && g.kind[i] <= 7) << i;
        EXPECT_EQ(g.state[i], 0) << i;
        EXPECT_EQ(g.overlay[i], 0) << i;
        EXPECT_EQ(g.flags[i], 1) << i;
    }
    EXPECT_TRUE(Chains(g).empty()) << "a chain before the first move";
}

TEST(TutorialBoard, TheFirstMoveMakesTheTaughtChainAndTheSecondMoveAnother) {
    Grid g = ReadBoard(InPack("data/tutorial/board.dat"));
    ASSERT_EQ(g.kind.size(), size_t(g.width * g.height));
    Turn(g, {{4, 7}, {5, 7}, {5, 8}});
    const std::set<std::set<std::pair<int, int>>> first = {{{3, 8}, {4, 8}, {5, 8}}};
    EXPECT_EQ(Chains(g), first);
    // The chain goes; the second lesson's cells lie away from it, so nothing falls into them.
    int gone = kEmptyKind;
    for (auto [c, r] : *first.begin()) g.at(c, r) = ++gone;
    Turn(g, {{0, 7}, {1, 6}, {0, 6}});
    bool row6 = false;
    for (const auto& chain : Chains(g)) row6 = row6 || (chain.count({0, 6}) && chain.count({1, 6}));
    EXPECT_TRUE(row6);
}

TEST(TutorialBoard, AChainFinderOnAKnownBoardFindsExactlyItsLines) {
    Grid g;
    g.width = 3;
    g.height = 3;
    g.kind = {1, 2, 3, 1, 4, 5, 6, 1, 7};  // (0,0) (0,1) (1,2) lie on one "\" line
    EXPECT_EQ(Chains(g), (std::set<std::set<std::pair<int, int>>>{{{0, 0}, {0, 1}, {1, 2}}}));
}

}  // namespace
}  // namespace contenttest
