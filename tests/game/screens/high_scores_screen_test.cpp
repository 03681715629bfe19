// The high-score screen: both tables' rows, the highlighted result or its out-line, and the
// in-game rows' icons.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dialog_pack.h"
#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/ScreenControl.h"
#include "framework/plinth/ScreenSystem.h"
#include "game/app/HighScoreTable.h"
#include "game/screens/HighScoresScreen.h"
#include "support/test_env.h"

namespace {

using namespace zelvo::kandrel;
using kandrel::test::DialogPack;
using kandrel::test::ScriptedPlayer;
using zelvo::plinth::ScreenControl;

// The block font's white glyphs drawn in the skin's 200 200 200 and 250 200 0, as the glyph
// blend gives them.
constexpr uint32_t kLine = 0xFFC6C6C6u;
constexpr uint32_t kSelected = 0xFFF8C600u;
// The skin's first line, points column and line step, and the right table's offset.
constexpr int kFirstX = 100, kFirstY = 100, kPointsRight = 150, kStep = 10, kRightSide = 400;
constexpr int kOutY = 250;

// The in-game icon's 0 192 0 as drawn into the picture.
constexpr uint32_t kIconDrawn = 0xFF00BF00u;

using Rows = std::vector<std::pair<std::string, int>>;

// Starts the process's table afresh from defaults holding the rows.
void SetTable(const std::string& table, const Rows& rows) {
    const std::string dir = kandrel::test::MakeTempDir("scores");
    std::string xml = "<root><scores><" + table + ">";
    for (const auto& [name, points] : rows)
        xml += "<row name=\"" + name + "\" points=\"" + std::to_string(points) + "\"/>";
    xml += "</" + table + "></scores></root>";
    kandrel::test::WriteFileBytes(dir + "/defaults.xml", xml);
    high_scores(table).load_from(dir + "/" + table + ".hs", dir + "/defaults.xml", table);
}

class HighScoresScreenTest : public kandrel::test::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        SetTable("adventure", {{"Bob", 900}, {"Cy", 500}});
        SetTable("survival", {{"Dee", 300}});
    }
    // The screen's picture (it covers the whole window).
    std::unique_ptr<Plinth::MemoryImage> picture(HighScoresScreen& screen) {
        return std::unique_ptr<Plinth::MemoryImage>(zelvo::plinth::snapshot_screen(screen));
    }
    static uint32_t at(Plinth::MemoryImage& image, int x, int y) {
        return image.GetPixels()[y * image.mWidth + x];
    }
    // The colour of a row's name and of its points' last pixel, and the first pixel after the
    // points (nothing: they end on the column).
    static void ExpectRow(Plinth::MemoryImage& image, int dx, int row, uint32_t colour, const char* what) {
        const int y = kFirstY + row * kStep + 1;
        EXPECT_EQ(at(image, kFirstX + dx, y), colour) << what << " row " << row << " name";
        EXPECT_EQ(at(image, kFirstX + dx + kPointsRight - 1, y), colour)
            << what << " row " << row << " points";
        EXPECT_EQ(at(image, kFirstX + dx + kPointsRight, y), 0u) << what << " row " << row << " after points";
    }
    static bool AnyOutLine(Plinth::MemoryImage& image, int dx) {
        for (int x = kFirstX + dx; x < kFirstX + dx + kPointsRight; ++x)
            if (at(image, x, kOutY + 1) != 0u) return true;
        return false;
    }
};

TEST_F(HighScoresScreenTest, FromTheMenuBothTablesShowAndNothingIsHighlighted) {
    HighScoresScreen screen(app, "", -1, -1);
    auto image = picture(screen);
    ExpectRow(*image, 0, 0, kLine, "adventure");
    ExpectRow(*image, 0, 1, kLine, "adventure");
    ExpectRow(*image, kRightSide, 0, kLine, "survival");
    // No third adventure row, no second survival row.
    EXPECT_EQ(at(*image, kFirstX, kFirstY + 2 * kStep + 1), 0u);
    EXPECT_EQ(at(*image, kFirstX + kRightSide, kFirstY + kStep + 1), 0u);
    EXPECT_FALSE(AnyOutLine(*image, 0));
    EXPECT_FALSE(AnyOutLine(*image, kRightSide));
    EXPECT_EQ(screen.in_game_icon_count(), 0u);
}

TEST_F(HighScoresScreenTest, AFinishedGamesRowIsHighlightedInItsTableOnly) {
    const int rank = high_scores("adventure").add({"Ann", 700, false});
    ASSERT_EQ(rank, 1);
    SetTable("survival", {{"Dee", 300}, {"Eve", 200}});
    HighScoresScreen screen(app, "adventure", rank, 700);
    auto image = picture(screen);
    ExpectRow(*image, 0, 0, kLine, "adventure");
    ExpectRow(*image, 0, 1, kSelected, "adventure");
    ExpectRow(*image, 0, 2, kLine, "adventure");
    ExpectRow(*image, kRightSide, 1, kLine, "survival");
    EXPECT_FALSE(AnyOutLine(*image, 0));
}

// A score that did not make its table shows on the out-line under that table.
TEST_F(HighScoresScreenTest, AScoreOutsideTheTableShowsOnTheOutLine) {
    HighScoresScreen screen(app, "survival", -1, 42);
    auto image = picture(screen);
    EXPECT_FALSE(AnyOutLine(*image, 0));
    EXPECT_EQ(at(*image, kFirstX + kRightSide, kOutY + 1), kSelected);
    EXPECT_EQ(at(*image, kFirstX + kRightSide + kPointsRight - 1, kOutY + 1), kSelected);
    // "42" is two glyphs ending on the column.
    EXPECT_EQ(at(*image, kFirstX + kRightSide + kPointsRight - 2 * DialogPack::kGlyphWidth, kOutY + 1),
              kSelected);
    ExpectRow(*image, kRightSide, 0, kLine, "survival");
}

// The in-game rows' icons exist as soon as the screen does, beside their rows, and drawing adds
// none.
TEST_F(HighScoresScreenTest, InGameRowsGetTheirIconsWhenTheScreenIsBuilt) {
    high_scores("adventure").add({"Ann", 600, true});
    high_scores("survival").add({"Ann", 100, true});
    HighScoresScreen screen(app, "", -1, -1);
    EXPECT_EQ(screen.in_game_icon_count(), 2u);
    auto image = picture(screen);
    picture(screen);
    EXPECT_EQ(screen.in_game_icon_count(), 2u);
    // 6 x 4, 7 pixels left of the name, centred on the 5-pixel line: adventure row 1, survival row 1.
    const int icon_x = kFirstX - 6 - 7;
    const int icon_y = kFirstY + kStep;
    EXPECT_EQ(at(*image, icon_x, icon_y), kIconDrawn);
    EXPECT_EQ(at(*image, icon_x + 5, icon_y + 3), kIconDrawn);
    EXPECT_EQ(at(*image, icon_x + 6, icon_y), 0u);
    EXPECT_EQ(at(*image, icon_x, icon_y + 4), 0u);
    EXPECT_EQ(at(*image, icon_x + kRightSide, icon_y), kIconDrawn);
    // Finished rows have none.
    EXPECT_EQ(at(*image, icon_x, kFirstY), 0u);

    // The icon tells what it means when the pointer rests on it.
    show(screen);
    player->move_to(icon_x + 2, icon_y + 2);
    EXPECT_TRUE(player->run_until([&] { return app.screen_system()->tooltip() != nullptr; }, 3.0));
}

TEST_F(HighScoresScreenTest, EnterEscapeAndOkClose) {
    const std::vector<std::pair<const char*, std::function<void()>>> ways = {
        {"Enter", [&] { player->press_key(ScreenControl::kEnterKey); }},
        {"Escape", [&] { player->press_key(ScreenControl::kEscapeKey); }},
        {"OK", [&] { click_in("root/highscores", "/ok"); }},
    };
    for (const auto& [name, way] : ways) {
        const size_t built = ScriptedPlayer::log_lines("HighScoresScreen Constructed").size();
        HighScoresScreen screen(app, "", -1, -1);
        EXPECT_EQ(ScriptedPlayer::log_lines("HighScoresScreen Constructed").size(), built + 1) << name;
        show(screen);
        way();
        player->advance(0.1);
        EXPECT_EQ(player->top_screen_name(), "BasicScreen") << name;
    }
}

}  // namespace
