// The whole game as a player meets it, on the generated pack: the first run from the logos to
// the exit, and a second run that continues it. Only the window's input and the virtual clock
// drive the game; the files it writes, its log and its frames are checked afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/plinth/ScreenControl.h"
#include "game/app/User.h"
#include "game/app/DataPaths.h"
#include "game/app/HighScoreTable.h"
#include "game/app/UserList.h"
#include "game/levels/LevelKinds.h"
#include "game/session/Game.h"
#include "game/session/Lives.h"
#include "game/board/BonusInventory.h"
#include "game/session/GameStat.h"
#include "game/session/GameFile.h"
#include "game/session/GameSession.h"
#include "game/main/entry_fixture.h"
#include "game/support/golden.h"
#include "platform/system/clock.h"
#include "platform/system/file.h"
#include "framework/plinth/Skin.h"
#include "framework/plinth/SkinSettings.h"
#include "game/levels/Level.h"
#include "game/screens/GameScreen.h"
#include "game/screens/GlobalMapScreen.h"
#include "game/board/BoardManager.h"
#include "game/board/CellViews.h"
#include "game/controls/BoardControl.h"
#include "game_player.h"
#include "game_steps.h"
#include "hud_text.h"
#include "level_player.h"
#include "move_finder.h"
#include "support/log_lines.h"

namespace kandrel::test {
namespace {

using zelvo::plinth::ScreenControl;

// Frames are compared as every 8th pixel of every 8th row: 100 x 75.
constexpr int kFrameStep = 8;
constexpr int kFrameWidth = 800 / kFrameStep;
constexpr int kFrameHeight = 600 / kFrameStep;
const std::string kPlayer = "Mira";
constexpr int kMoveLimit = 400;
constexpr double kAnswerStepSeconds = 0.1;
constexpr double kScreenLimitSeconds = 10;
// Long enough for the HUD to slide or fade in over a level or the map.
constexpr double kHudShowsSeconds = 1.5;
constexpr int kMeadowLevels = 3;
constexpr int kOrchardLevels = 3;
constexpr int kRiversideLevels = 3;
constexpr int kAdventureLives = 3;
constexpr int kSurvivalMoves = 12;
// The levels file's survival time.
constexpr uint32_t kSurvivalSeconds = 90;
constexpr uint32_t kMillisecondsPerSecond = 1000;
// The survival time and a coin a second of any gold the chains brought.
constexpr double kSurvivalLimitSeconds = 600;
// Every so many steps of a run the window's picture is compared with a whole repaint.
constexpr int kStepsPerPaintCheck = 5;

void ExpectFrameLikeGolden(const GamePlayer& game, const std::string& name) {
    SCOPED_TRACE(name);
    ExpectLikeGolden(game.frame(kFrameStep), kFrameWidth, kFrameHeight, "playthrough/" + name + ".png");
}

bool Exists(const std::string& game_path) { return platform::FileExists(platform::NativePath(game_path)); }

// The player's saved adventure as the game reads it.
std::unique_ptr<zelvo::kandrel::GameFile> StoredAdventure() {
    const std::shared_ptr<zelvo::kandrel::User> user = zelvo::kandrel::UserList().load_user(kPlayer);
    if (!user) return nullptr;
    auto file =
        std::make_unique<zelvo::kandrel::GameFile>(user->folder(), nullptr, zelvo::kandrel::level_kinds());
    if (!file->load("adventure")) return nullptr;
    return file;
}

// The player's line in a high-score table, null when they have none.
std::optional<zelvo::kandrel::HighScoreEntry> ScoreLine(const std::string& program_folder,
                                                        const std::string& table) {
    zelvo::kandrel::HighScoreTable scores;
    scores.load_from(zelvo::kandrel::high_scores_path(table),
                     program_folder + "/xml/en/default_scores_en.xml", table);
    for (size_t i = 0; i < scores.size(); ++i)
        if (scores.at(i).name == kPlayer) return scores.at(i);
    return std::nullopt;
}

// A run's log: the trace lines in order, and nothing thrown or failed on the way.
void ExpectLogOfARun(const std::vector<std::string>& run, const std::vector<std::string>& trace) {
    EXPECT_TRUE(InOrder(run, trace)) << ::testing::PrintToString(run);
    for (const std::string& line : run) {
        EXPECT_EQ(line.find("[exception]"), std::string::npos) << line;
        EXPECT_EQ(line.find(" failed"), std::string::npos) << line;
    }
}

// The level's numbers read where the player sees them: points and gold at the foot of the
// board, the lives beside the heart, the flowers that may still wither beside the spider. A
// number one higher is not there.
void ExpectHudShowsTheGame(GamePlayer& game) {
    // The HUD shows once the board has slid in.
    ASSERT_TRUE(game.player().run_until([&] { return game.board_idle(); }, kScreenLimitSeconds));
    game.advance(kHudShowsSeconds);
    const std::vector<uint32_t> frame = game.frame(1);
    const zelvo::kandrel::GameStat& stat = game.session().game().stat();
    const zelvo::kandrel::Level& level = *game.level();
    const struct {
        HudText where;
        int value;
    } numbers[] = {
        {GameStatText("points_text"), stat.points()},
        {GameStatText("gold_text"), stat.gold()},
        {LivesText(), game.session().game().lives().count()},
        {DeadLimitText(), level.dead_limit() - level.dead_count()},
    };
    for (const auto& n : numbers) {
        SCOPED_TRACE(n.where.color_key);
        EXPECT_TRUE(ShowsText(frame, n.where, std::to_string(n.value))) << n.value;
        EXPECT_FALSE(ShowsText(frame, n.where, std::to_string(n.value + 1)));
    }
}

// The shears from the bonus panel on a triangle of the board: the button's count falls by one,
// the shears are put away and the triangle's three flowers go.
void CutATriangle(GamePlayer& game) {
    zelvo::kandrel::Level& level = *game.level();
    const int before = game.session().game().inventory().count("cut");
    ASSERT_GT(before, 0);
    ASSERT_TRUE(game.player().run_until([&] { return game.board_idle(); }, kScreenLimitSeconds));
    EXPECT_TRUE(ShowsText(game.frame(1), BonusCountText(0), std::to_string(before)));
    game.click_at(BonusButtonCentre(0));
    game.advance(kAnswerStepSeconds);
    ASSERT_NE(level.board_control()->armed_bonus(), nullptr);

    const auto& triangles = level.board_control()->selection().triangles();
    const std::optional<BoardMove> chainless = MoveFinder(level.cells(), triangles).idle_move();
    ASSERT_TRUE(chainless.has_value());
    const zelvo::kandrel::SelectionTriangle* cut = nullptr;
    for (const auto& triangle : triangles)
        if (triangle.centre.x == chainless->at.x && triangle.centre.y == chainless->at.y) cut = &triangle;
    ASSERT_NE(cut, nullptr);
    game.player().move_to(cut->centre.x, cut->centre.y);
    game.advance(kAnswerStepSeconds);
    game.click_at(cut->centre);
    game.advance(kAnswerStepSeconds);
    zelvo::kandrel::CellViews& views = level.board_manager()->views();
    for (const zelvo::kandrel::CellIndex& at : {cut->a, cut->b, cut->c})
        EXPECT_TRUE(views.at(at).is_busy() || level.cells().at(at).type() == zelvo::kandrel::cell_empty)
            << at.col << "," << at.row;
    ASSERT_TRUE(game.player().run_until([&] { return game.board_idle(); }, kScreenLimitSeconds));
    game.advance(kAnswerStepSeconds);
    EXPECT_EQ(level.board_control()->armed_bonus(), nullptr);
    EXPECT_EQ(game.session().game().inventory().count("cut"), before - 1);
    const std::vector<uint32_t> frame = game.frame(1);
    EXPECT_TRUE(ShowsText(frame, BonusCountText(0), std::to_string(before - 1)));
    EXPECT_FALSE(ShowsText(frame, BonusCountText(0), std::to_string(before)));
}

// The map's navigator shows the game's points and gold.
void ExpectNavigatorShowsTheGame(GamePlayer& game) {
    game.settle();
    game.advance(kHudShowsSeconds);
    const std::vector<uint32_t> frame = game.frame(1);
    const zelvo::kandrel::GameStat& stat = game.session().game().stat();
    for (const auto& [which, value] :
         {std::pair{"points_text", stat.points()}, std::pair{"gold_text", stat.gold()}}) {
        EXPECT_TRUE(ShowsText(frame, NavigatorText(which), std::to_string(value))) << which << " " << value;
        EXPECT_FALSE(ShowsText(frame, NavigatorText(which), std::to_string(value + 1))) << which;
    }
}

// The map's shop button, one bonus of the kind bought, and the purchase applied.
void BuyInShop(GamePlayer& game, const std::string& bonus) {
    ASSERT_NO_FATAL_FAILURE(OpenShop(game));
    BuyInOpenShop(game, bonus);
    ExpectFrameLikeGolden(game, "shop");
    game.click_dialog(kShop, "ok");
    ASSERT_TRUE(game.wait_for("GlobalMapScreen")) << game.top();
    game.settle();
}

class Playthrough : public testing::Test {
protected:
    Playthrough() : folder_(CopyOfProgramFolder()) {}

    // From the logos to the exit with a new player.
    void FirstRun() {
        GamePlayer game(folder_);
        game.check_painting_every(kStepsPerPaintCheck);
        home_ = GamePlayer::home();
        ASSERT_NO_FATAL_FAILURE(StartUp(game, "NewUserScreen"));
        game.type_text(kPlayer);
        game.click_dialog_left(kNewUser, "ok");
        ASSERT_TRUE(game.wait_for("MainMenuScreen")) << game.top() << LogTail();
        game.settle();
        ExpectFrameLikeGolden(game, "main_menu");

        // A new adventure opens with its story; its OK leads to the map.
        game.click_menu("play");
        ASSERT_NO_FATAL_FAILURE(NextStage(game, "ok"));
        ASSERT_TRUE(game.wait_for("GlobalMapScreen")) << game.top();
        game.settle();
        ExpectFrameLikeGolden(game, "map");

        // Grandma's garden: its story, then its first level with the first-game lesson's prepared
        // moves before the player's own.
        ASSERT_NO_FATAL_FAILURE(StartLocationLevel(game, "grandma_home"));
        ASSERT_NO_FATAL_FAILURE(WinLevel(game));

        // The next stage of the story opens at once; its level is lost by a player who only
        // turns the same three flowers until they wither.
        ASSERT_NO_FATAL_FAILURE(NextStage(game, "yes"));
        ASSERT_NO_FATAL_FAILURE(EnterLevel(game));
        const LevelOutcome lost = PlayLevel(game, Aim::lose, kMoveLimit);
        ASSERT_EQ(lost.screen, "LevelFailedScreen") << lost.moves << " moves";
        game.settle();
        game.click_dialog(kLevelFailed, "ok");
        ASSERT_TRUE(game.wait_for("GlobalMapScreen")) << game.top();
        game.settle();

        // Again, and won: the garden is done, its closing words have only an OK.
        ASSERT_NO_FATAL_FAILURE(StartLocationLevel(game, "grandma_home"));
        ASSERT_NO_FATAL_FAILURE(WinLevel(game));
        ASSERT_NO_FATAL_FAILURE(NextStage(game, "ok"));
        // The map's lesson on its new shop button comes over it.
        ASSERT_NO_FATAL_FAILURE(AnswerMessages(game, "GlobalMapScreen"));

        // The garden opened the shop: one cut bought with the gold of the garden.
        ASSERT_NO_FATAL_FAILURE(BuyInShop(game, "cut"));

        // The meadow's first level, left through the game menu for the main menu.
        ASSERT_NO_FATAL_FAILURE(StartLocationLevel(game, "meadow"));
        ExpectFrameLikeGolden(game, "meadow_level");
        ASSERT_NO_FATAL_FAILURE(LeaveForMainMenu(game));
        ASSERT_NO_FATAL_FAILURE(ExitFromMenu(game));
        EXPECT_GT(game.painting_checks(), 0);
    }

    // The same player comes back: the menu knows them, and Play offers the saved game.
    void SecondRun() {
        GamePlayer game(folder_, home_);
        game.check_painting_every(kStepsPerPaintCheck);
        ASSERT_NO_FATAL_FAILURE(StartUp(game, "MainMenuScreen"));
        game.click_menu("play");
        ASSERT_TRUE(game.wait_for("NewOrContinueGameScreen")) << game.top();
        game.settle();
        game.click_dialog(kNewOrContinue, "continue_game");
        ASSERT_TRUE(game.wait_for("GlobalMapScreen")) << game.top();
        game.settle();
        // The meadow's first level, where the last run left it.
        ASSERT_NO_FATAL_FAILURE(EnterLevel(game));
        ASSERT_NE(game.level(), nullptr);
        EXPECT_EQ(game.level()->location_name(), "meadow");
        EXPECT_EQ(game.level()->index(), 0);
        ASSERT_NO_FATAL_FAILURE(ExpectHudShowsTheGame(game));
        // One of the two cuts the player owns, used on the board.
        ASSERT_NO_FATAL_FAILURE(CutATriangle(game));
        // Its three levels won: the meadow opens the survival game.
        for (int level = 0; level < kMeadowLevels; ++level) {
            SCOPED_TRACE("meadow level " + std::to_string(level));
            if (level > 0) {
                ASSERT_NO_FATAL_FAILURE(NextStage(game, "yes"));
                ASSERT_NO_FATAL_FAILURE(EnterLevel(game));
            }
            ASSERT_NO_FATAL_FAILURE(WinLevel(game));
        }
        ASSERT_NO_FATAL_FAILURE(CloseLocation(game));
        ASSERT_NO_FATAL_FAILURE(ExpectNavigatorShowsTheGame(game));

        // The orchard: its first level with buyers served until one of them has paid, its second,
        // and its puzzle solved.
        {
            SCOPED_TRACE("orchard level 0");
            ASSERT_NO_FATAL_FAILURE(StartLocationLevel(game, "orchard"));
            const int32_t gold_before = game.session().game().stat().gold();
            LevelOutcome served;
            ASSERT_NO_FATAL_FAILURE(WinLevel(game, Aim::serve, &served));
            EXPECT_GT(served.orders, 0);
            EXPECT_GT(served.paid, 0);
            EXPECT_GT(game.session().game().stat().gold(), gold_before);
        }
        for (int level = 1; level < kOrchardLevels; ++level) {
            SCOPED_TRACE("orchard level " + std::to_string(level));
            ASSERT_NO_FATAL_FAILURE(NextStage(game, "yes"));
            ASSERT_NO_FATAL_FAILURE(EnterLevel(game));
            ASSERT_NE(game.level(), nullptr);
            ASSERT_NO_FATAL_FAILURE(WinLevel(game));
        }
        ASSERT_NO_FATAL_FAILURE(CloseLocation(game));
        // The riverside, its webs first; then the mill's fairy.
        ASSERT_NO_FATAL_FAILURE(PlayLocation(game, "riverside", kRiversideLevels));
        ASSERT_NO_FATAL_FAILURE(CloseLocation(game));
        ASSERT_NO_FATAL_FAILURE(PlayLocation(game, "old_mill", 1));
        // The mill's next stage is declined for now.
        ASSERT_NO_FATAL_FAILURE(NextStage(game, "no"));
        ASSERT_TRUE(game.wait_for("GlobalMapScreen")) << game.top();
        game.settle();
        ASSERT_NO_FATAL_FAILURE(LeaveForMainMenu(game));

        // The survival game the meadow opened: a few chains, then the player lets the clock run
        // out and the gold drain until the level fails; with its one life the game is over.
        game.click_menu("survival");
        ASSERT_NO_FATAL_FAILURE(EnterLevel(game));
        const uint32_t survival_start = platform::TickCount();
        const LevelOutcome played = PlayLevel(game, Aim::win, kSurvivalMoves);
        ASSERT_EQ(played.screen, "GameScreen");
        // Past its time the clock's lesson stops the game until its balloon is clicked.
        const auto failed = [&] {
            return game.top() == "LevelFailedScreen" || game.top() == "GameOverScreen";
        };
        for (double waited = 0; !failed() && waited < kSurvivalLimitSeconds; waited += kAnswerStepSeconds)
            if (!FollowLesson(game)) game.advance(kAnswerStepSeconds);
        ASSERT_TRUE(failed()) << game.top();
        // Not before the clock ran out.
        EXPECT_GE(platform::TickCount() - survival_start, kSurvivalSeconds * kMillisecondsPerSecond);
        game.settle();
        if (game.top() == "LevelFailedScreen") {
            game.click_dialog(kLevelFailed, "ok");
            ASSERT_TRUE(game.wait_for("GameOverScreen")) << game.top();
            game.settle();
        }
        survival_score_ = game.session().game().stat().final_score();
        game.click_dialog(kGameOver, "ok");
        // The final score takes its place in the table at once.
        ASSERT_TRUE(game.wait_for("HighScoresScreen")) << game.top();
        game.settle();
        ExpectFrameLikeGolden(game, "high_scores");
        game.click_dialog(kHighScores, "ok");
        ASSERT_TRUE(game.wait_for("MainMenuScreen")) << game.top();
        game.settle();
        ASSERT_NO_FATAL_FAILURE(ExitFromMenu(game));
        EXPECT_GT(game.painting_checks(), 0);
    }

    std::string folder_;
    std::string home_;
    int32_t survival_score_ = -1;
};

TEST_F(Playthrough, APlayerStartsTheGameTwiceAndPlaysOnWhereTheyLeftOff) {
    ASSERT_NO_FATAL_FAILURE(FirstRun());

    ExpectLogOfARun(LogLinesSince("start_logo_screen"),
                    {"start_logo_screen", "start_loading_screen", "start_main_menu", "push SelectUserScreen",
                     "new user submitted: " + kPlayer, "create new Adventure Game",
                     "StartLocationScreen Constructed. LocName: prehistory",
                     "StartLocationScreen Constructed. LocName: grandma_home", "MessageScreen constructed",
                     "ShopScreen::on_activated", "StartLocationScreen Constructed. LocName: meadow",
                     "GameMenuScreen::on_activated", "destroy_main_menu"});
    {
        // The garden won with its two levels, its prize and one bought cut; the meadow's first
        // level comes back on the screen in the second run.
        SCOPED_TRACE("after the first run");
        const std::unique_ptr<zelvo::kandrel::GameFile> stored = StoredAdventure();
        ASSERT_NE(stored, nullptr);
        zelvo::kandrel::Game& adventure = *stored->game();
        EXPECT_EQ(adventure.levels_won("grandma_home"), 2);
        EXPECT_TRUE(adventure.is_open("meadow"));
        EXPECT_EQ(adventure.inventory().count("cut"), 2);
        // One life went with the lost level.
        EXPECT_EQ(adventure.lives().count(), kAdventureLives - 1);
        EXPECT_GT(adventure.stat().points(), 0);
    }
    ASSERT_NO_FATAL_FAILURE(SecondRun());
    ExpectLogOfARun(
        LogLinesSince("start_logo_screen"),
        {"start_logo_screen", "User selected: " + kPlayer, "NewOrContinueGameScreen::on_continue_game",
         "Adventure game loaded", "create new Survival Game", "push highscores screen by after game",
         "destroy_main_menu"});

    // One profile, the one used last, readable and holding what the player saw.
    zelvo::kandrel::UserList users;
    EXPECT_EQ(users.names(), std::set<std::string>{kPlayer});
    EXPECT_EQ(users.last_user(), kPlayer);
    const std::shared_ptr<zelvo::kandrel::User> user = users.load_user(kPlayer);
    ASSERT_NE(user, nullptr);
    EXPECT_FALSE(Exists(user->folder() + "/user.dat.bad"));
    EXPECT_TRUE(Exists(zelvo::kandrel::GameFile::path(user->folder(), "adventure")));
    EXPECT_FALSE(Exists(zelvo::kandrel::GameFile::damaged_path(user->folder(), "adventure")));
    // The lessons met on the way were followed to their ends: the garden's two, the map's shop
    // button and the survival clock.
    for (const char* lesson : {"first_screen", "bouquets_buers_order", "shop_button", "survival_time"})
        EXPECT_TRUE(user->has_item(lesson)) << lesson;
    // The meadow opened the survival game for the player.
    EXPECT_TRUE(user->survival_enabled());
    const std::unique_ptr<zelvo::kandrel::GameFile> stored = StoredAdventure();
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->game()->levels_won("meadow"), kMeadowLevels);
    EXPECT_EQ(stored->game()->levels_won("orchard"), kOrchardLevels);
    EXPECT_EQ(stored->game()->levels_won("riverside"), kRiversideLevels);
    EXPECT_EQ(stored->game()->levels_won("old_mill"), 1);
    // The cut used on the meadow's board is gone from the stock.
    EXPECT_EQ(stored->game()->inventory().count("cut"), 1);
    // The running adventure stands in its table with its score.
    const std::optional<zelvo::kandrel::HighScoreEntry> line = ScoreLine(folder_, "adventure");
    ASSERT_TRUE(line.has_value());
    EXPECT_TRUE(line->in_game);
    EXPECT_EQ(line->points, stored->game()->stat().final_score());
    // The survival game is over: its score stands in its table and its file is gone.
    const std::optional<zelvo::kandrel::HighScoreEntry> survival = ScoreLine(folder_, "survival");
    ASSERT_TRUE(survival.has_value());
    EXPECT_FALSE(survival->in_game);
    EXPECT_EQ(survival->points, survival_score_);
    EXPECT_FALSE(Exists(zelvo::kandrel::GameFile::path(user->folder(), "survival")));
}

}  // namespace
}  // namespace kandrel::test
