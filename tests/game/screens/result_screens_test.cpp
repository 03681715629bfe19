// The level result screens: each one's table for a fixed statistics record, and the three ways
// to close them.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <limits>
#include <string>
#include <vector>

#include "dialog_pack.h"
#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/ScreenControl.h"
#include "game/board/LevelStat.h"
#include "game/screens/AdventureCompleteScreen.h"
#include "game/screens/GameOverScreen.h"
#include "game/screens/LevelFailedScreen.h"
#include "game/screens/LevelStatScreen.h"

namespace {

using namespace zelvo::kandrel;
using kandrel::test::ScriptedPlayer;

using Rows = std::vector<std::vector<std::string>>;

// Turns, combs and butterflies have no bulk setter here and are recorded one call at a time, as
// single events. A zero argument records no event at all, which is how the cases below get their
// missing rows. Combs are what the tables list as "Bouquets".
LevelStat MakeLevelStat(int points, int gold, int turns, int cascade, int combs, int butterflies) {
    LevelStat stat;
    stat.add_points(points);
    stat.add_gold(gold);
    for (int i = 0; i < turns; ++i) stat.add_turn();
    stat.update_max_avalanche(cascade);
    for (int i = 0; i < combs; ++i) stat.add_comb();
    for (int i = 0; i < butterflies; ++i) stat.add_butterfly();
    return stat;
}

// Two levels and 1 h 2 min 5 s of play.
void FillGame(GameStat& stat) {
    // The two levels differ in each count, so a sum cannot be mistaken for one level's value: 1200
    // + 800 = 2000 points, 30 + 12 = 42 gold, 40 + 25 = 65 turns. The cascade is the larger of 3
    // and 5, not their sum.
    stat.add_level_stat(MakeLevelStat(1200, 30, 40, 3, 2, 1));
    stat.add_level_stat(MakeLevelStat(800, 12, 25, 5, 1, 0));
    stat.add_play_time(3725.0f);
}

// Reads rows until cell() throws std::out_of_range, which is the loop's only way out. Both cells
// are fetched before push_back runs, so the failing row leaves nothing behind. Empty rows inside
// the table are kept, which lets the cases check its full height.
Rows TableOf(const ResultScreen& screen) {
    Rows rows;
    const auto& table = screen.table();
    for (int r = 0;; ++r) {
        try {
            rows.push_back({table.cell(r, 0).text, table.cell(r, 1).text});
        } catch (const std::out_of_range&) {
            return rows;
        }
    }
}

// The totals that FillGame leads to. Gold counts five points apiece, 42 * 5 = 210, and the total
// is 2000 + 210 = 2210. The row order is part of the comparison.
const Rows kGameTotals = {{"Points", "2000"}, {"Gold", "42"},       {"For gold", "210"},
                          {"Total", "2210"},  {"Turns", "65"},      {"Cascade", "5"},
                          {"Bouquets", "3"},  {"Butterflies", "1"}, {"Time", "01:02:05"}};

class ResultScreens : public kandrel::test::DialogTest {};

TEST_F(ResultScreens, EachTableForAFixedRecord) {
    // The screen is made by a function and not stored ready-made, because it must be built after
    // the loop has set up a new session and counted the log lines.
    struct Case {
        const char* name;
        std::function<std::unique_ptr<ResultScreen>()> make;
        const char* log;
        Rows rows;
    };
    const std::vector<Case> cases = {
        {"a level with every count",
         [&] { return std::make_unique<LevelStatScreen>(app, MakeLevelStat(500, 7, 12, 4, 2, 3)); },
         "StatisticScreen Constructed",
         {{"Points", "500"},
          {"Gold", "7"},
          {"Turns", "12"},
          {"Cascade", "4"},
          {"Bouquets", "2"},
          {"Butterflies", "3"},
          {"", ""}}},
        // The rows close up and the unused ones at the end stay empty.
        {"a level with only points and turns",
         [&] { return std::make_unique<LevelStatScreen>(app, MakeLevelStat(90, 0, 8, 0, 0, 0)); },
         "StatisticScreen Constructed",
         {{"Points", "90"}, {"Turns", "8"}, {"", ""}, {"", ""}, {"", ""}, {"", ""}, {"", ""}}},
        {"a level with a butterfly but no bouquet",
         [&] { return std::make_unique<LevelStatScreen>(app, MakeLevelStat(90, 0, 8, 0, 0, 1)); },
         "StatisticScreen Constructed",
         {{"Points", "90"}, {"Turns", "8"}, {"Butterflies", "1"}, {"", ""}, {"", ""}, {"", ""}, {"", ""}}},
        // Lives first; points to cascade always, even at zero; bouquets and butterflies when any.
        {"a failed level",
         [&] { return std::make_unique<LevelFailedScreen>(app, MakeLevelStat(60, 0, 9, 0, 0, 2), 2); },
         "LevelFailedScreen Constructed",
         {{"Lives", "2"},
          {"Points", "60"},
          {"Gold", "0"},
          {"Turns", "9"},
          {"Cascade", "0"},
          {"Butterflies", "2"},
          {"", ""}}},
        {"game over",
         [&] {
             // The record is filled before the screen is constructed, since the table is read
             // without any later refresh.
             FillGame(session->game().stat());
             return std::make_unique<GameOverScreen>(app, session->game().stat());
         },
         "GameOverScreen Constructed", kGameTotals},
        {"adventure complete, read through the session",
         [&] {
             // This screen is handed only the session, so its totals prove that it finds the
             // game's record there by itself.
             FillGame(session->game().stat());
             return std::make_unique<AdventureCompleteScreen>(*session);
         },
         "AdventureCompleteScreen Constructed", kGameTotals},
    };
    for (const Case& c : cases) {
        // A new session for each case starts the game's record from nothing. Two cases call
        // FillGame, and on a shared record the second would show doubled points, 4000 in place of
        // 2000.
        session = std::make_unique<kandrel::test::DialogSession>(app);
        // Counted before the screen is made, so that lines from earlier cases and tests drop out;
        // two screens here even share the same text.
        const size_t logged = ScriptedPlayer::log_lines(c.log).size();
        std::unique_ptr<ResultScreen> screen = c.make();
        EXPECT_EQ(TableOf(*screen), c.rows) << c.name;
        EXPECT_EQ(ScriptedPlayer::log_lines(c.log).size(), logged + 1) << c.name;
        // Every value cell is right-aligned.
        EXPECT_EQ(screen->table().cell(0, 1).alignment, zelvo::plinth::StringTableSpot::kRight) << c.name;
        EXPECT_EQ(screen->table().cell(0, 0).alignment, zelvo::plinth::StringTableSpot::kLeft) << c.name;
    }
}

TEST_F(ResultScreens, AnEmptyGameShowsAllNineRowsAndNoTime) {
    GameOverScreen screen(app, session->game().stat());
    const Rows rows = TableOf(screen);
    // Stops the test before rows[3] (the total) and rows[8] (the time) are read from a table that
    // is too short.
    ASSERT_EQ(rows.size(), 9u);
    for (const auto& row : rows) EXPECT_FALSE(row[0].empty());
    EXPECT_EQ(rows[3][1], "0");
    // Below one hour the time has only minutes and seconds, unlike the "01:02:05" of the filled
    // game.
    EXPECT_EQ(rows[8][1], "00:00");
}

// Each header line is centred on its skin point's x, at its y.
TEST_F(ResultScreens, HeadersAreCentredOnTheirSkinPoints) {
    LevelFailedScreen screen(app, MakeLevelStat(1, 0, 1, 0, 0, 0), 1);
    std::unique_ptr<Plinth::MemoryImage> picture(zelvo::plinth::snapshot_screen(screen));
    const uint32_t* pixels = picture->GetPixels();
    for (int top : {10, 20}) {
        // Starting values beyond both ends: the first drawn pixel replaces them, and a right still
        // at -1 means that nothing was drawn in these rows.
        int left = picture->mWidth, right = -1;
        for (int y = top; y < top + kandrel::test::DialogPack::kGlyphHeight; ++y)
            for (int x = 0; x < picture->mWidth; ++x)
                if (pixels[y * picture->mWidth + x] != 0u) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        ASSERT_GE(right, 0) << "no header at " << top;
        // The width is measured from the drawn pixels, so the check does not depend on the
        // wording. A header 61 pixels wide, for instance, must start at 200 - 30 = 170; the
        // integer division drops the odd pixel.
        EXPECT_EQ(left, 200 - (right - left + 1) / 2) << "header at " << top;
        // The row above the header is still blank at its left edge, so the text starts at its skin
        // point's y and not higher.
        EXPECT_EQ(pixels[(top - 1) * picture->mWidth + left], 0u) << "header at " << top;
    }
}

// Fractions of a second are cut off, not rounded: 59.99 stays "00:59", and 3599.9 stays "59:59"
// without turning into an hour. Hours appear from 3600 s on, with at least two digits: 45296 = 12
// * 3600 + 34 * 60 + 56.
TEST(PlayTime, Formats) {
    const std::vector<std::pair<float, std::string>> cases = {
        {0.0f, "00:00"},       {75.4f, "01:15"},       {59.99f, "00:59"},
        {600.0f, "10:00"},     {3599.9f, "59:59"},     {3600.0f, "01:00:00"},
        {3725.0f, "01:02:05"}, {36000.0f, "10:00:00"}, {45296.0f, "12:34:56"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(format_play_time(seconds), text) << seconds;
    // A saved game may carry any finite time: beyond the longest shown, every time shows as it.
    const std::string longest = format_play_time(1.0e9f);
    EXPECT_EQ(longest, "277777:46:56");
    for (float seconds : {1.0e30f, std::numeric_limits<float>::max(), std::numeric_limits<float>::infinity()})
        EXPECT_EQ(format_play_time(seconds), longest) << seconds;
    // NaN compares false with every number, so a plain range check does not catch it. It has to
    // come out as zero time, as a negative time does.
    EXPECT_EQ(format_play_time(std::numeric_limits<float>::quiet_NaN()), "00:00");
    EXPECT_EQ(format_play_time(-5.0f), "00:00");
}

// Enter, Escape and OK all close the screen the same way, and only the screen.
TEST_F(ResultScreens, EnterEscapeAndOkClose) {
    const std::vector<std::pair<const char*, std::function<void()>>> ways = {
        {"Enter", [&] { player->press_key(zelvo::plinth::ScreenControl::kEnterKey); }},
        {"Escape", [&] { player->press_key(zelvo::plinth::ScreenControl::kEscapeKey); }},
        {"OK", [&] { click_in("root/level_stat", "/ok"); }},
    };
    for (const auto& [name, way] : ways) {
        // Each way gets its own screen, since the one before is already closed. It is a local of
        // the loop body and so outlives the key or click and the checks.
        LevelStatScreen screen(app, MakeLevelStat(10, 0, 1, 0, 0, 0));
        show(screen);
        // Without this check the later one could pass for a screen that never opened, because
        // BasicScreen is also what lies underneath.
        ASSERT_EQ(player->top_screen_name(), "LevelStatScreen") << name;
        way();
        // Gives the closing some time to run before the stack is looked at. A depth of 1 then
        // shows that the screen below was left open.
        player->advance(0.1);
        EXPECT_EQ(player->top_screen_name(), "BasicScreen") << name;
        EXPECT_EQ(app.screen_system()->depth(), 1) << name;
    }
}

}  // namespace
