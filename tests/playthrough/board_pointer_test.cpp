// The board lights the triangle the pointer is in, on the generated pack: the pointer taken over
// every pixel of a shipped level's board, as a player moves it, and the selection's picture seen
// over the lit flowers.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "framework/plinth/Input.h"
#include "framework/plinth/Point.h"
#include "framework/plinth/ScreenControl.h"
#include "framework/plinth/ScreenSystem.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "game/board/BoardManager.h"
#include "game/board/BoardSelection.h"
#include "game/board/CellGrid.h"
#include "game/board/CellSkin.h"
#include "game/board/CellViews.h"
#include "game/controls/BoardControl.h"
#include "game/levels/Level.h"
#include "game/main/entry_fixture.h"
#include "game_player.h"
#include "game_steps.h"
#include "level_player.h"
#include "platform/window/headless.h"
#include "platform/window/window.h"

namespace kandrel::test {
namespace {

using zelvo::kandrel::CellIndex;
using zelvo::plinth::Point;
using zelvo::plinth::ScreenControl;

constexpr double kBoardIdleLimitSeconds = 30;
constexpr int kLessonAnswerLimit = 400;
// Long enough for the cells left behind to stop shaking.
constexpr double kShakeEndSeconds = 1;
// The share of the board's pixels, in hundredths of a percent, that the board lights in the
// pointer's own triangle; near the corners it lights the triangle whose centre is nearest.
// Fewer, and a player aims at flowers and turns others.
constexpr int kLitHeldBasisPoints = 9837;
constexpr int kBasisPointsWhole = 10000;
// The selection picture's corners: round spots of its glow, as the pack draws them.
constexpr uint32_t kSelectionGlow = 0xFFFFF4B0u;
constexpr int kFrameRowPixels = 800;
constexpr int kFrameRows = 600;
constexpr double kMotionLimitSeconds = 1;
constexpr int kLeftButton = 0;
constexpr double kBoardButtonHoldSeconds = 0.02;
const std::string kBoardGameMenu = "root/game_menu";
const std::string kOptions = "root/options";
const std::string kMenuButton = "root/game/menu_button";
// Long enough for a resting pointer's tooltip to show.
constexpr double kTooltipSeconds = 1;

using TriangleCorners = std::array<Point, 3>;

// The same colour but for a step of blending in a channel.
bool GlowColour(uint32_t pixel) {
    for (int shift = 0; shift < 32; shift += 8) {
        const int have = static_cast<int>((pixel >> shift) & 0xFF),
                  want = static_cast<int>((kSelectionGlow >> shift) & 0xFF);
        if (have < want - 1 || have > want) return false;
    }
    return true;
}

// Inside the triangle or on its edge.
bool PointerInTriangle(const TriangleCorners& c, Point p) {
    const auto side = [&](Point a, Point b) {
        return static_cast<int64_t>(b.x - a.x) * (p.y - a.y) - static_cast<int64_t>(b.y - a.y) * (p.x - a.x);
    };
    const int64_t s0 = side(c[0], c[1]), s1 = side(c[1], c[2]), s2 = side(c[2], c[0]);
    return !((s0 < 0 || s1 < 0 || s2 < 0) && (s0 > 0 || s1 > 0 || s2 > 0));
}

class BoardPointer : public ::testing::Test {
protected:
    // A new player's first level, its first-game lesson followed to its end: the board is the
    // player's.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(NewPlayerAtTheMenu(game_, "Ada"));
        game_.click_menu("play");
        ASSERT_NO_FATAL_FAILURE(NextStage(game_, "ok"));
        ASSERT_TRUE(game_.wait_for("GlobalMapScreen")) << game_.top();
        game_.settle();
        ASSERT_NO_FATAL_FAILURE(StartLocationLevel(game_, "grandma_home"));
        for (int i = 0; i < kLessonAnswerLimit && game_.top().rfind("Tutorial", 0) == 0; ++i)
            if (!FollowLesson(game_)) game_.advance(kShakeEndSeconds / 10);
        ASSERT_EQ(game_.top(), "GameScreen");
        ASSERT_TRUE(game_.player().run_until([&] { return game_.board_idle(); }, kBoardIdleLimitSeconds));
        level_ = game_.level();
        ASSERT_NE(level_, nullptr);
        skin_ = level_->board_manager()->views().skin();
        ASSERT_NE(skin_, nullptr);
    }

    TriangleCorners corners(const zelvo::kandrel::SelectionTriangle& t) const {
        return {skin_->cell_centre(t.a.col, t.a.row), skin_->cell_centre(t.b.col, t.b.row),
                skin_->cell_centre(t.c.col, t.c.row)};
    }
    bool present(const zelvo::kandrel::SelectionTriangle& t) const {
        const zelvo::kandrel::CellGrid& cells = level_->cells();
        return cells.at(t.a).flags() != 0 && cells.at(t.b).flags() != 0 && cells.at(t.c).flags() != 0;
    }
    // The flowers the board lights.
    std::vector<CellIndex> lit() const {
        std::vector<CellIndex> cells;
        const zelvo::kandrel::CellGrid& grid = level_->cells();
        for (int row = 0; row < grid.height(); ++row)
            for (int col = 0; col < grid.width(); ++col)
                if (grid.at(col, row).highlighted()) cells.push_back({col, row});
        return cells;
    }

    std::vector<Point> middles() const {
        std::vector<Point> found;
        for (const zelvo::kandrel::SelectionTriangle& t : level_->board_control()->selection().triangles()) {
            if (!present(t)) continue;
            const TriangleCorners c = corners(t);
            found.push_back({(c[0].x + c[1].x + c[2].x) / 3, (c[0].y + c[1].y + c[2].y) / 3});
        }
        return found;
    }
    // The middle of the whole triangle nearest to the point.
    Point middle_near(Point target) const {
        const auto distance = [&](Point p) {
            return (p.x - target.x) * (p.x - target.x) + (p.y - target.y) * (p.y - target.y);
        };
        const std::vector<Point> all = middles();
        return *std::min_element(all.begin(), all.end(),
                                 [&](Point a, Point b) { return distance(a) < distance(b); });
    }
    Point board_centre() const {
        const std::vector<Point> all = middles();
        Point sum;
        for (Point p : all) sum = {sum.x + p.x, sum.y + p.y};
        const int n = static_cast<int>(all.size());
        return {sum.x / n, sum.y / n};
    }
    // Where the pointer stands in the window now.
    Point pointer() {
        platform::IntPoint screen;
        platform::GetCursorScreenPos(screen);
        const platform::IntPoint client = platform::ScreenToClient(game_.app().mMainWindow, screen);
        return {client.x, client.y};
    }
    // The flowers of a whole triangle the point lies in.
    std::vector<CellIndex> cells_under(Point p) const {
        for (const zelvo::kandrel::SelectionTriangle& t : level_->board_control()->selection().triangles())
            if (present(t) && PointerInTriangle(corners(t), p)) return {t.a, t.b, t.c};
        return {};
    }
    std::vector<int> kinds(const std::vector<CellIndex>& cells) const {
        std::vector<int> found;
        for (const CellIndex& c : cells) found.push_back(level_->cells().at(c).type());
        return found;
    }
    // Where the game's screens take the pointer to be.
    Point cursor() { return game_.app().screen_system()->input().cursor(); }
    // A press and a release where the pointer stands, with no motion before them.
    void click_in_place() {
        const Point at = pointer();
        platform::HeadlessBackend& backend = *platform::ActiveHeadlessBackend();
        backend.Press(game_.app().mMainWindow, kLeftButton, at.x, at.y);
        game_.advance(kBoardButtonHoldSeconds);
        backend.Release(game_.app().mMainWindow, kLeftButton, at.x, at.y);
        game_.advance(kBoardButtonHoldSeconds);
    }

    // What a place moves by in the window when the option changes: a window for the other screen
    // mode stands elsewhere, about where a centred window stands.
    Point shift_by(const std::string& option) {
        if (option != "fullscreen") return {};
        const platform::IntRect work = platform::GetWorkArea();
        const int towards = game_.app().mWindowed ? -1 : 1;
        return {towards * ((work.Width() - kFrameRowPixels) / 2),
                towards * ((work.Height() - kFrameRows) / 2)};
    }
    // The option changed in the options over the game; the pointer moved to a place of the window
    // while they are up, and Enter closes them.
    void change_option(const std::string& option, Point moved_to) {
        zelvo::plinth::Skin& skin = *zelvo::plinth::skin();
        game_.press_key(ScreenControl::kEscapeKey);
        ASSERT_TRUE(game_.wait_for("GameMenuScreen")) << game_.top();
        game_.settle();
        game_.click_dialog(kBoardGameMenu, "options");
        ASSERT_TRUE(game_.wait_for("OptionsScreen")) << game_.top();
        game_.settle();
        const Point options = skin.position(kOptions);
        const Point box = skin.position(kOptions + "/" + option);
        const Point box_size = skin.dimensions(kOptions + "/" + option);
        game_.click_at({options.x + box.x + box_size.x / 2, options.y + box.y + box_size.y / 2});
        game_.player().move_to(moved_to.x, moved_to.y);
        game_.press_key(ScreenControl::kEnterKey);
        ASSERT_TRUE(game_.wait_for("GameScreen")) << game_.top();
        game_.settle();
    }

    GamePlayer game_{CopyOfProgramFolder()};
    zelvo::kandrel::Level* level_ = nullptr;
    const zelvo::kandrel::CellSkin* skin_ = nullptr;
};

TEST_F(BoardPointer, TheLitTriangleHoldsThePointerOverEveryPixelOfTheBoard) {
    const std::vector<zelvo::kandrel::SelectionTriangle>& triangles =
        level_->board_control()->selection().triangles();
    std::set<std::pair<int, int>> seen;
    int pixels = 0;
    int held = 0;
    for (const zelvo::kandrel::SelectionTriangle& t : triangles) {
        if (!present(t)) continue;
        const TriangleCorners c = corners(t);
        const int left = std::min({c[0].x, c[1].x, c[2].x}), right = std::max({c[0].x, c[1].x, c[2].x});
        const int top = std::min({c[0].y, c[1].y, c[2].y}), bottom = std::max({c[0].y, c[1].y, c[2].y});
        for (int y = top; y <= bottom; ++y) {
            for (int x = left; x <= right; ++x) {
                if (!PointerInTriangle(c, {x, y}) || !seen.insert({x, y}).second) continue;
                game_.player().move_to(x, y);
                // The motion reaches the board at the next game step, which may be updates away.
                const auto handled = [&] { return cursor() == Point{x, y}; };
                ASSERT_TRUE(game_.player().run_until(handled, kMotionLimitSeconds));
                ++pixels;
                const std::vector<CellIndex> on = lit();
                if (on.size() != 3) continue;
                const TriangleCorners lit_corners = {skin_->cell_centre(on[0].col, on[0].row),
                                                     skin_->cell_centre(on[1].col, on[1].row),
                                                     skin_->cell_centre(on[2].col, on[2].row)};
                if (PointerInTriangle(lit_corners, {x, y})) ++held;
            }
        }
    }
    ASSERT_GT(pixels, 0);
    EXPECT_GE(static_cast<int64_t>(held) * kBasisPointsWhole,
              static_cast<int64_t>(pixels) * kLitHeldBasisPoints)
        << held << " of " << pixels << " pixels";
}

// Two cells on top and one on top, in an even and an odd row: the picture's glowing corners lie
// on the three lit flowers' centres, and not on the flower beside two of them.
TEST_F(BoardPointer, TheSelectionPictureLiesOverTheLitFlowers) {
    const std::vector<zelvo::kandrel::SelectionTriangle>& triangles =
        level_->board_control()->selection().triangles();
    std::set<std::pair<int, int>> kinds;
    for (const zelvo::kandrel::SelectionTriangle& t : triangles) {
        if (!present(t) || !kinds.insert({t.type, t.a.row & 1}).second) continue;
        SCOPED_TRACE(std::to_string(t.type) + " at " + std::to_string(t.a.col) + "," +
                     std::to_string(t.a.row));
        const TriangleCorners aimed = corners(t);
        const Point middle{(aimed[0].x + aimed[1].x + aimed[2].x) / 3,
                           (aimed[0].y + aimed[1].y + aimed[2].y) / 3};
        game_.player().move_to(middle.x, middle.y);
        game_.advance(kShakeEndSeconds);
        const std::vector<CellIndex> on = lit();
        ASSERT_EQ(on.size(), 3u);
        const std::vector<uint32_t> frame = game_.frame(1);
        const auto at = [&](Point p) { return frame[static_cast<size_t>(p.y * kFrameRowPixels + p.x)]; };
        TriangleCorners c;
        for (size_t i = 0; i < c.size(); ++i) {
            c[i] = skin_->cell_centre(on[i].col, on[i].row);
            EXPECT_TRUE(GlowColour(at(c[i])))
                << std::hex << at(c[i]) << std::dec << " at " << c[i].x << "," << c[i].y;
        }
        // Across the edge of the first two from the third.
        const Point beside{c[0].x + c[1].x - c[2].x, c[0].y + c[1].y - c[2].y};
        EXPECT_FALSE(GlowColour(at(beside))) << beside.x << "," << beside.y;
    }
    EXPECT_EQ(kinds.size(), 4u);
}

// The pointer lights a triangle, the options come over the board and the pointer moves while
// they are up; Enter closes them. Whether the window was made anew for the other screen mode or
// not, the board lights the triangle where the pointer stands, and a click that no motion comes
// before turns those flowers.
TEST_F(BoardPointer, AfterTheOptionsTheBoardTakesThePointerWhereItStands) {
    const struct {
        const char* change;
        std::string option;
    } cases[] = {{"garden cursor", "custom_cursor"},
                 {"to the other screen mode", "fullscreen"},
                 {"and back", "fullscreen"}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].change);
        // The pointer is left where the board's middle will lie after the change.
        const Point centre = board_centre(), shift = shift_by(cases[i].option);
        const Point lit_first = middle_near({0, 0}),
                    moved_to = middle_near({centre.x + shift.x, centre.y + shift.y});
        game_.player().move_to(lit_first.x, lit_first.y);
        ASSERT_NO_FATAL_FAILURE(change_option(cases[i].option, moved_to));

        const Point at = pointer();
        EXPECT_EQ(cursor(), at) << cursor().x << "," << cursor().y << " for " << at.x << "," << at.y;
        const std::vector<CellIndex> on = lit();
        ASSERT_EQ(on.size(), 3u);
        const TriangleCorners lit_corners = {skin_->cell_centre(on[0].col, on[0].row),
                                             skin_->cell_centre(on[1].col, on[1].row),
                                             skin_->cell_centre(on[2].col, on[2].row)};
        EXPECT_TRUE(PointerInTriangle(lit_corners, at)) << at.x << "," << at.y;
        const std::vector<CellIndex> under = cells_under(at);
        ASSERT_EQ(under.size(), 3u);
        const std::vector<int> before = kinds(under);
        click_in_place();
        ASSERT_TRUE(game_.player().run_until([&] { return game_.board_idle(); }, kBoardIdleLimitSeconds));
        // Three alike would look the same turned.
        if (std::set<int>(before.begin(), before.end()).size() > 1) {
            EXPECT_NE(kinds(under), before) << "the flowers under the pointer did not turn";
        }
    }
}

// The pointer lights a triangle and goes onto the Menu button in one jump: the button takes the
// motion and shows its tooltip, and the board lights nothing. Then, a triangle lit again, a change
// of screen mode made in the options leaves the pointer resting on the button: the same.
TEST_F(BoardPointer, ThePointerOnTheMenuButtonLightsNoTriangle) {
    zelvo::plinth::Skin& skin = *zelvo::plinth::skin();
    const Point button = skin.position(kMenuButton), button_size = skin.dimensions(kMenuButton);
    const Point on_button{button.x + button_size.x / 2, button.y + button_size.y / 2};
    const auto on_the_button = [&] {
        const Point at = pointer();
        return at.x >= button.x && at.y >= button.y && at.x < button.x + button_size.x &&
               at.y < button.y + button_size.y;
    };
    const Point lit_first = middle_near(board_centre());
    zelvo::plinth::ScreenSystem& screens = *game_.app().screen_system();
    for (const char* change : {"a jump", "a change of screen mode"}) {
        SCOPED_TRACE(change);
        game_.player().move_to(lit_first.x, lit_first.y);
        game_.advance(kShakeEndSeconds);
        ASSERT_EQ(lit().size(), 3u);
        if (change == std::string("a jump")) {
            game_.player().move_to(on_button.x, on_button.y);
        } else {
            // The pointer is left where the button will lie after the change.
            const Point shift = shift_by("fullscreen");
            ASSERT_NO_FATAL_FAILURE(
                change_option("fullscreen", {on_button.x + shift.x, on_button.y + shift.y}));
        }
        game_.advance(kTooltipSeconds);
        ASSERT_TRUE(on_the_button()) << pointer().x << "," << pointer().y;
        EXPECT_NE(screens.tooltip(), nullptr) << "the button shows its tooltip";
        EXPECT_EQ(lit().size(), 0u);
    }
}

}  // namespace
}  // namespace kandrel::test
