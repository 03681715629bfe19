// The session's games and save points, on the headless application: the main menu's calls, the
// question screen answered by clicks, and every file read back.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>

#include "../screens/message_pack.h"
#include "framework/plinth/ScreenControl.h"
#include "framework/plinth/ScreenSystem.h"
#include "game/app/DataPaths.h"
#include "game/app/HighScoreTable.h"
#include "game/app/User.h"
#include "game/app/UserList.h"
#include "game/board/LevelStat.h"
#include "game/screens/GameScreen.h"
#include "game/screens/GlobalMapScreen.h"
#include "game/screens/HighScoresScreen.h"
#include "game/screens/SessionScreenMaker.h"
#include "game/screens/StartLocationScreen.h"
#include "game/session/Game.h"
#include "game/session/GameFile.h"
#include "game/session/GameSession.h"
#include "game/tutorial/TutorialIds.h"
#include "game/levels/Level.h"
#include "game/levels/LevelKinds.h"
#include "game/levels/SurvivalLevel.h"
#include "game/levels/level_skin.h"
#include "platform/system/file_faults.h"
#include "support/test_env.h"
#include "zelvo/path.h"

namespace {

using namespace zelvo::kandrel;
using zelvo::plinth::Point;
using Dialogs = kandrel::test::DialogScreens;
using kandrel::test::ReadFileBytes;
using kandrel::test::WriteFileBytes;

constexpr Point kNewGame{80, 180};
constexpr Point kContinue{220, 180};
constexpr Point kReturn{360, 180};
constexpr Point kYes{140, 180};
constexpr Point kOk{210, 180};

// A path of the game's data folder as the test's own file calls spell it.
std::string Native(std::string path) {
    for (char& c : path)
        if (c == '\\') c = '/';
    return path;
}

// The row of the user in the stored table, as read back from its file.
struct StoredRow {
    bool found = false;
    int32_t points = 0;
    bool in_game = false;
    int rows_of_user = 0;
};

StoredRow ReadRow(const std::string& table, const std::string& user) {
    HighScoreTable stored;
    stored.load_from(high_scores_path(table), "no_defaults.xml", table);
    StoredRow row;
    for (size_t i = 0; i < stored.size(); ++i) {
        if (stored.at(i).name != user) continue;
        if (!row.found) row = {true, stored.at(i).points, stored.at(i).in_game, 0};
        ++row.rows_of_user;
    }
    return row;
}

// A level's worth of statistics folded into the game as a finished level would.
void AddFinishedLevel(Game& game, int32_t points, int32_t gold) {
    LevelStat level;
    level.add_points(points);
    level.add_gold(gold);
    game.stat().add_level_stat(level);
}

class GameSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Other tests of this program point the shared tables elsewhere: back to the game's files.
        for (const char* table : {"adventure", "survival"}) high_scores(table).load(table);
        session = std::make_unique<GameSession>(dialogs.app(), std::make_unique<SessionScreenMaker>(),
                                                level_kinds());
        // The profiles folder and the tables are the whole program's: every test has its own player.
        static int players = 0;
        user_name = "player_" + std::to_string(++players);
        // Each test scores above what the earlier ones left in the shared tables.
        big_points = 1000000 + 1000 * players;
        ASSERT_NO_FATAL_FAILURE(log_on(user_name));
    }
    void TearDown() override { session.reset(); }

    void log_on(const std::string& name) {
        user = session->users().create_user(name);
        ASSERT_TRUE(user) << name << " was not made";
        session->set_user(user);
    }
    std::string game_path(const std::string& game) const {
        return Native(GameFile::path(user->folder(), game));
    }
    // A new adventure's map opens with the first location's dialogue: read, it leaves the map.
    void settle_on_map() {
        dialogs.settle();
        if (dialogs.top() != "StartLocationScreen") return;
        dialogs.player().press_key(zelvo::plinth::ScreenControl::kEnterKey);
        dialogs.settle();
    }
    GlobalMapScreen* top_map() const {
        return dynamic_cast<GlobalMapScreen*>(dialogs.app().screen_system()->top_screen());
    }
    // What the main menu does when it is uncovered after the player left a game.
    void back_to_menu() {
        session->save();
        session->close_game();
        dialogs.settle();
        ASSERT_EQ(dialogs.top(), "BasicScreen");
    }
    // The player plays the adventure with a saved one there: the question shows.
    void ask() {
        session->play_adventure();
        dialogs.settle();
        ASSERT_EQ(dialogs.top(), "NewOrContinueGameScreen");
    }
    void answer(Point button) {
        dialogs.click_button(Dialogs::kQuestionOrigin, button);
        dialogs.settle();
    }
    // A new adventure over the saved one, confirmed, up to its map.
    void start_anew() {
        ASSERT_NO_FATAL_FAILURE(ask());
        answer(kNewGame);
        ASSERT_EQ(dialogs.top(), "MessageScreen");
        dialogs.click_button(Dialogs::kMessageOrigin, kYes);
        settle_on_map();
    }
    // A game left at a known state: points, a map position and an opened item.
    void play_and_leave_adventure() {
        session->play_adventure();
        settle_on_map();
        ASSERT_EQ(dialogs.top(), "GlobalMapScreen");
        AddFinishedLevel(session->game(), big_points, 10);
        session->game().open_item("meadow");
        top_map()->set_view_center({500, 400});
        back_to_menu();
    }

    mutable Dialogs dialogs;
    std::unique_ptr<GameSession> session;
    std::string user_name;
    std::shared_ptr<User> user;
    int32_t big_points = 0;
};

TEST_F(GameSessionTest, WithoutAUserPlayingDoesNothing) {
    session->set_user(nullptr);
    session->play_adventure();
    session->play_survival();
    dialogs.settle();
    EXPECT_EQ(dialogs.top(), "BasicScreen");
    EXPECT_FALSE(session->has_game());
    EXPECT_THROW(session->game(), std::logic_error);
}

TEST_F(GameSessionTest, ANewAdventureOpensTheFirstLocationOnAFreshMap) {
    const kandrel::test::NewLogLines created("create new Adventure Game");
    // A running score left from an earlier game of this player no longer counts as running.
    high_scores("adventure").add({user_name, big_points + 1, true});
    session->play_adventure();
    dialogs.settle();
    // The opening location has no levels: its result is taken at once and its story asks nothing.
    ASSERT_EQ(dialogs.top(), "StartLocationScreen");
    auto* story = dynamic_cast<StartLocationScreen*>(dialogs.app().screen_system()->top_screen());
    ASSERT_NE(story, nullptr);
    EXPECT_TRUE(story->ok_button().is_visible());
    EXPECT_FALSE(story->accept_button().is_visible());
    settle_on_map();
    ASSERT_EQ(dialogs.top(), "GlobalMapScreen");
    EXPECT_EQ(top_map()->pending_location(), "");
    ASSERT_TRUE(session->has_game());
    EXPECT_EQ(session->game().opened_items(), std::set<std::string>{"grandma_home"});
    EXPECT_EQ(created.count(), 1u);
    const StoredRow row = ReadRow("adventure", user_name);
    EXPECT_TRUE(row.found);
    EXPECT_FALSE(row.in_game);
}

TEST_F(GameSessionTest, TheSavePointWritesTheProfileTheGameAndTheRunningScore) {
    session->play_adventure();
    settle_on_map();
    ASSERT_EQ(dialogs.top(), "GlobalMapScreen");
    AddFinishedLevel(session->game(), big_points, 7);
    session->game().open_item("meadow");
    top_map()->set_view_center({521, 423});
    user->add_item("first_screen");
    session->save();

    GameFile stored(user->folder(), nullptr, level_kinds());
    ASSERT_TRUE(stored.load("adventure"));
    EXPECT_EQ(stored.game()->stat().total_points(), big_points);
    EXPECT_EQ(stored.game()->stat().total_gold(), 7);
    EXPECT_EQ(stored.game()->opened_items(), (std::set<std::string>{"grandma_home", "meadow"}));
    EXPECT_EQ(stored.game()->map_position().x, 521);
    EXPECT_EQ(stored.game()->map_position().y, 423);

    UserList profiles;
    const std::shared_ptr<User> profile = profiles.load_user(user_name);
    ASSERT_NE(profile, nullptr);
    EXPECT_TRUE(profile->has_item("first_screen"));

    StoredRow row = ReadRow("adventure", user_name);
    EXPECT_TRUE(row.found);
    EXPECT_TRUE(row.in_game);
    EXPECT_EQ(row.points, big_points + GameStat::gold_factor() * 7);

    // The next save point replaces the running entry instead of adding one.
    AddFinishedLevel(session->game(), 5, 0);
    session->save();
    row = ReadRow("adventure", user_name);
    EXPECT_EQ(row.rows_of_user, 1);
    EXPECT_EQ(row.points, big_points + 5 + GameStat::gold_factor() * 7);
}

// Totals near the top of the range (a long game, or a saved game that says so) give the highest
// score the table stores, never a wrapped one.
TEST_F(GameSessionTest, TheRunningScoreStopsAtTheLargestStoredScore) {
    session->play_adventure();
    settle_on_map();
    ASSERT_EQ(dialogs.top(), "GlobalMapScreen");
    AddFinishedLevel(session->game(), std::numeric_limits<int32_t>::max() - 10,
                     std::numeric_limits<int32_t>::max() / 4);
    session->save();
    const StoredRow row = ReadRow("adventure", user_name);
    EXPECT_TRUE(row.in_game);
    EXPECT_EQ(row.points, std::numeric_limits<int32_t>::max());
    EXPECT_EQ(session->game().stat().final_score(), std::numeric_limits<int32_t>::max());
}

TEST_F(GameSessionTest, WithASavedGameThePlayerIsAskedAndReturnChangesNothing) {
    play_and_leave_adventure();
    const std::string saved = ReadFileBytes(game_path("adventure"));
    session->play_adventure();
    dialogs.settle();
    ASSERT_EQ(dialogs.top(), "NewOrContinueGameScreen");
    dialogs.click_button(Dialogs::kQuestionOrigin, kReturn);
    dialogs.settle();
    EXPECT_EQ(dialogs.top(), "BasicScreen");
    EXPECT_FALSE(session->has_game());
    EXPECT_EQ(ReadFileBytes(game_path("adventure")), saved);
}

TEST_F(GameSessionTest, ContinuingRestoresTheGameAndTheMapView) {
    play_and_leave_adventure();
    const kandrel::test::NewLogLines loaded("Adventure game loaded");
    session->play_adventure();
    dialogs.settle();
    dialogs.click_button(Dialogs::kQuestionOrigin, kContinue);
    settle_on_map();
    ASSERT_EQ(dialogs.top(), "GlobalMapScreen");
    EXPECT_EQ(top_map()->view_center().x, 500);
    EXPECT_EQ(top_map()->view_center().y, 400);
    EXPECT_TRUE(top_map()->control().is_visible());
    ASSERT_TRUE(session->has_game());
    EXPECT_EQ(session->game().stat().total_points(), big_points);
    EXPECT_TRUE(session->game().is_open("meadow"));
    EXPECT_EQ(loaded.count(), 1u);
}

TEST_F(GameSessionTest, ANewGameAfterTheConfirmationReplacesTheSavedOneAtTheNextSave) {
    play_and_leave_adventure();
    ASSERT_NO_FATAL_FAILURE(start_anew());
    ASSERT_EQ(dialogs.top(), "GlobalMapScreen");
    EXPECT_EQ(session->game().stat().total_points(), 0);
    EXPECT_FALSE(session->game().is_open("meadow"));
    // The left game's running score is no longer running.
    EXPECT_FALSE(ReadRow("adventure", user_name).in_game);
    back_to_menu();
    GameFile stored(user->folder(), nullptr, level_kinds());
    ASSERT_TRUE(stored.load("adventure"));
    EXPECT_EQ(stored.game()->stat().total_points(), 0);
    EXPECT_EQ(stored.game()->opened_items(), std::set<std::string>{"grandma_home"});
}

// A saved game that cannot be read is kept as ".bad" and the player is told, not left wondering.
TEST_F(GameSessionTest, ContinuingADamagedSaveTellsThePlayerAndKeepsTheFile) {
    play_and_leave_adventure();
    std::string damaged = ReadFileBytes(game_path("adventure"));
    damaged.resize(damaged.size() / 2);
    WriteFileBytes(game_path("adventure"), damaged);
    const kandrel::test::NewLogLines not_loaded("Adventure game NOT loaded");
    const kandrel::test::NewLogLines told("MessageScreen constructed: text - the saved game cannot be read");

    session->play_adventure();
    dialogs.settle();
    dialogs.click_button(Dialogs::kQuestionOrigin, kContinue);
    dialogs.settle();
    ASSERT_EQ(dialogs.top(), "MessageScreen");
    EXPECT_EQ(not_loaded.count(), 1u);
    EXPECT_EQ(told.count(), 1u);
    EXPECT_FALSE(session->has_game());
    EXPECT_FALSE(std::filesystem::exists(game_path("adventure")));
    EXPECT_EQ(ReadFileBytes(Native(GameFile::damaged_path(user->folder(), "adventure"))), damaged);

    dialogs.click_button(Dialogs::kMessageOrigin, kOk);
    dialogs.settle();
    EXPECT_EQ(dialogs.top(), "BasicScreen");
    // With the damaged file set aside the next play starts anew without asking.
    session->play_adventure();
    settle_on_map();
    EXPECT_EQ(dialogs.top(), "GlobalMapScreen");
}

// A damaged save that cannot be set aside (its kept name taken by a folder) stays where it is and
// the player is told so, not that it was kept aside. It is still the saved game: the next play
// asks again, and only a new game the player confirms replaces it.
TEST_F(GameSessionTest, ADamagedSaveThatCannotBeSetAsideIsToldAsStayingAndReplacedOnlyWhenConfirmed) {
    play_and_leave_adventure();
    const std::string damaged = "not a game";
    WriteFileBytes(game_path("adventure"), damaged);
    const std::string kept = Native(GameFile::damaged_path(user->folder(), "adventure"));
    std::filesystem::create_directory(kept);
    WriteFileBytes(kept + "/note", "in the way");
    const kandrel::test::NewLogLines stays(
        "MessageScreen constructed: text - the unread game stays in place");
    const kandrel::test::NewLogLines set_aside(
        "MessageScreen constructed: text - the saved game cannot be read");

    ASSERT_NO_FATAL_FAILURE(ask());
    answer(kContinue);
    ASSERT_EQ(dialogs.top(), "MessageScreen");
    EXPECT_EQ(stays.count(), 1u);
    EXPECT_EQ(set_aside.count(), 0u);
    EXPECT_FALSE(session->has_game());
    EXPECT_EQ(ReadFileBytes(game_path("adventure")), damaged);
    dialogs.click_button(Dialogs::kMessageOrigin, kOk);
    dialogs.settle();
    ASSERT_EQ(dialogs.top(), "BasicScreen");
    EXPECT_EQ(ReadFileBytes(game_path("adventure")), damaged);

    ASSERT_NO_FATAL_FAILURE(start_anew());
    ASSERT_EQ(dialogs.top(), "GlobalMapScreen");
    back_to_menu();
    GameFile stored(user->folder(), nullptr, level_kinds());
    EXPECT_TRUE(stored.load("adventure"));
    EXPECT_EQ(ReadFileBytes(kept + "/note"), "in the way");
}

// A saved game that is there but cannot be opened may be whole: it stays where it is, and the
// player is told so rather than that it was damaged.
TEST_F(GameSessionTest, ContinuingASaveThatCannotBeOpenedTellsThePlayerAndLeavesIt) {
    play_and_leave_adventure();
    const std::string saved = ReadFileBytes(game_path("adventure"));
    const kandrel::test::NewLogLines told(
        "MessageScreen constructed: text - the saved game cannot be opened");
    struct Disarm {
        ~Disarm() { platform::ClearFileFaults(); }
    } disarm;
    platform::InjectFileFault(platform::FileFault::Open, game_path("adventure"), EACCES, 1000);

    session->play_adventure();
    dialogs.settle();
    dialogs.click_button(Dialogs::kQuestionOrigin, kContinue);
    dialogs.settle();
    ASSERT_EQ(dialogs.top(), "MessageScreen");
    EXPECT_EQ(told.count(), 1u);
    EXPECT_FALSE(session->has_game());
    dialogs.click_button(Dialogs::kMessageOrigin, kOk);
    dialogs.settle();
    back_to_menu();
    platform::ClearFileFaults();
    EXPECT_EQ(ReadFileBytes(game_path("adventure")), saved);
    EXPECT_FALSE(std::filesystem::exists(Native(GameFile::damaged_path(user->folder(), "adventure"))));

    // Once it opens again the game goes on.
    session->play_adventure();
    dialogs.settle();
    dialogs.click_button(Dialogs::kQuestionOrigin, kContinue);
    settle_on_map();
    EXPECT_EQ(dialogs.top(), "GlobalMapScreen");
    EXPECT_TRUE(session->has_game());
}

// A saved game that is gone when the player's choice to continue it comes to read it (removed
// while the question showed, or between the look and the read) was neither damaged nor moved:
// the player is told it is gone, and nothing is set aside.
TEST_F(GameSessionTest, ASaveGoneBeforeItIsReadIsToldAsGone) {
    struct Disarm {
        ~Disarm() { platform::ClearFileFaults(); }
    } disarm;
    const std::string kept = Native(GameFile::damaged_path(user->folder(), "adventure"));
    for (const bool while_asked : {true, false}) {
        SCOPED_TRACE(while_asked ? "removed while the question showed"
                                 : "gone between the look and the read");
        play_and_leave_adventure();
        const kandrel::test::NewLogLines gone("MessageScreen constructed: text - the saved game is gone");
        const kandrel::test::NewLogLines other("MessageScreen constructed: text - the saved game cannot");
        ASSERT_NO_FATAL_FAILURE(ask());
        if (while_asked)
            std::filesystem::remove(game_path("adventure"));
        else
            platform::InjectFileFault(platform::FileFault::Open, game_path("adventure"), ENOENT, 1000);
        answer(kContinue);
        ASSERT_EQ(dialogs.top(), "MessageScreen");
        EXPECT_EQ(gone.count(), 1u);
        EXPECT_EQ(other.count(), 0u);
        EXPECT_FALSE(session->has_game());
        EXPECT_FALSE(std::filesystem::exists(kept));
        dialogs.click_button(Dialogs::kMessageOrigin, kOk);
        dialogs.settle();
        EXPECT_EQ(dialogs.top(), "BasicScreen");
        platform::ClearFileFaults();
        EXPECT_EQ(std::filesystem::exists(game_path("adventure")), !while_asked) << "nothing was moved";
    }
}

// A new game over a saved game whose file cannot be opened cannot replace it: at the first save
// point that fails the player is told, once, and the old file stays as it was.
TEST_F(GameSessionTest, ANewGameThatCannotBeSavedIsToldOnceAndTheOldSaveStays) {
    play_and_leave_adventure();
    const std::string saved = ReadFileBytes(game_path("adventure"));
    const kandrel::test::NewLogLines told("MessageScreen constructed: text - the progress is not saved");
    const kandrel::test::NewLogLines any_unsaved("MessageScreen constructed: text - the progress");
    struct Disarm {
        ~Disarm() { platform::ClearFileFaults(); }
    } disarm;
    // Its temporary files too: the save cannot be written.
    platform::InjectFileFault(platform::FileFault::Open, game_path("adventure"), EACCES, 1000);

    // The first location's result is a save point; the map tells once its dialogue is read.
    ASSERT_NO_FATAL_FAILURE(start_anew());
    ASSERT_EQ(dialogs.top(), "MessageScreen");
    EXPECT_EQ(told.count(), 1u);
    dialogs.click_button(Dialogs::kMessageOrigin, kOk);
    dialogs.settle();
    ASSERT_EQ(dialogs.top(), "GlobalMapScreen") << "the game goes on";
    EXPECT_TRUE(session->has_game());
    // Once a run: the next save points fail unsaid.
    AddFinishedLevel(session->game(), 10, 1);
    back_to_menu();
    ASSERT_NO_FATAL_FAILURE(start_anew());
    EXPECT_EQ(dialogs.top(), "GlobalMapScreen");
    back_to_menu();
    EXPECT_EQ(any_unsaved.count(), 1u);
    platform::ClearFileFaults();
    EXPECT_EQ(ReadFileBytes(game_path("adventure")), saved);
}

// A score table whose file cannot be opened keeps none of the run's scores: the player is told
// once, the game goes on, and the table's file stays as it was.
TEST_F(GameSessionTest, AScoreTableThatCannotBeOpenedIsToldOnceAndLeftAsItWas) {
    const std::string table = Native(high_scores_path("adventure"));
    high_scores("adventure").add({"Old", 1, false});
    const std::string stored = ReadFileBytes(table);
    const kandrel::test::NewLogLines told("MessageScreen constructed: text - the scores are not saved");
    const kandrel::test::NewLogLines any_unsaved("MessageScreen constructed: text - the progress");
    struct Disarm {
        ~Disarm() { platform::ClearFileFaults(); }
    } disarm;
    platform::InjectFileFault(platform::FileFault::Open, table, EACCES, 1000);
    high_scores("adventure").load("adventure");

    // A new game clears its running score first: the map tells before it opens its location.
    session->play_adventure();
    dialogs.settle();
    ASSERT_EQ(dialogs.top(), "MessageScreen");
    EXPECT_EQ(told.count(), 1u);
    dialogs.click_button(Dialogs::kMessageOrigin, kOk);
    settle_on_map();
    ASSERT_EQ(dialogs.top(), "GlobalMapScreen");
    AddFinishedLevel(session->game(), big_points, 1);
    back_to_menu();
    EXPECT_EQ(told.count(), 1u);
    EXPECT_EQ(any_unsaved.count(), 0u) << "the progress was saved";
    EXPECT_TRUE(std::filesystem::exists(game_path("adventure")));
    platform::ClearFileFaults();
    EXPECT_EQ(ReadFileBytes(table), stored);
}

TEST_F(GameSessionTest, AFinishedGameEntersItsScoreAndLeavesNoSave) {
    session->play_adventure();
    dialogs.settle();
    AddFinishedLevel(session->game(), big_points + 20, 3);
    session->save();
    ASSERT_TRUE(ReadRow("adventure", user_name).in_game);
    session->finish_game();
    const StoredRow row = ReadRow("adventure", user_name);
    EXPECT_EQ(row.rows_of_user, 1);
    EXPECT_FALSE(row.in_game);
    EXPECT_EQ(row.points, big_points + 20 + GameStat::gold_factor() * 3);
    EXPECT_FALSE(session->has_game());
    EXPECT_FALSE(std::filesystem::exists(game_path("adventure")));
    session->close_game();
    dialogs.settle();
    session->play_adventure();
    settle_on_map();
    EXPECT_EQ(dialogs.top(), "GlobalMapScreen");
}

// The main menu takes the finished game's result once, as a high-score screen.
TEST_F(GameSessionTest, TheFinishedGamesResultIsTakenOnce) {
    EXPECT_EQ(session->take_high_scores_screen(), nullptr);
    session->play_adventure();
    dialogs.settle();
    session->finish_game();
    session->close_game();
    const kandrel::test::NewLogLines built("HighScoresScreen Constructed");
    std::unique_ptr<zelvo::plinth::BasicScreen> scores = session->take_high_scores_screen();
    ASSERT_NE(scores, nullptr);
    EXPECT_EQ(built.count(), 1u);
    EXPECT_EQ(session->take_high_scores_screen(), nullptr);
    dialogs.app().screen_system()->push_modal_screen(scores.get());
    dialogs.settle();
    EXPECT_EQ(dialogs.top(), "HighScoresScreen");
}

TEST_F(GameSessionTest, TheNextUserPlaysOnTheirOwnFolder) {
    play_and_leave_adventure();
    const std::shared_ptr<User> first = user;
    session->save();
    ASSERT_NO_FATAL_FAILURE(log_on(user_name + "_next"));
    EXPECT_NE(user->folder(), first->folder());
    EXPECT_FALSE(session->has_game());
    session->play_adventure();
    settle_on_map();
    // No question: the saved game is the other player's.
    EXPECT_EQ(dialogs.top(), "GlobalMapScreen");
    EXPECT_TRUE(std::filesystem::exists(Native(GameFile::path(first->folder(), "adventure"))));
}

TEST_F(GameSessionTest, AnUnlockedModeReachesTheProfileAndTheMap) {
    session->play_adventure();
    settle_on_map();
    session->enable_mode("survival");
    EXPECT_TRUE(user->survival_enabled());
    ASSERT_NE(top_map(), nullptr);
    EXPECT_EQ(top_map()->pending_mode(), "survival");
    session->save();
    UserList profiles;
    const auto saved = profiles.load_user(user_name);
    ASSERT_TRUE(saved);
    EXPECT_TRUE(saved->survival_enabled());
}

TEST_F(GameSessionTest, AnUnknownQuestionResultThrowsItsText) {
    int started = 0;
    const auto starter = [&started](bool) { ++started; };
    session->on_new_or_continue(2, starter);
    EXPECT_EQ(started, 0);
    try {
        session->on_new_or_continue(3, starter);
        ADD_FAILURE() << "taken";
    } catch (const char* text) {
        EXPECT_STREQ(text, "Unknown new or continue game result");
    }
    EXPECT_EQ(started, 0);
}

// Closing the program in a game saves once more as the session goes.
TEST_F(GameSessionTest, TheSessionSavesWhenItGoes) {
    session->play_adventure();
    dialogs.settle();
    AddFinishedLevel(session->game(), big_points + 3, 0);
    EXPECT_NO_THROW(session.reset());
    GameFile stored(user->folder(), nullptr, level_kinds());
    ASSERT_TRUE(stored.load("adventure"));
    EXPECT_EQ(stored.game()->stat().total_points(), big_points + 3);
    EXPECT_TRUE(ReadRow("adventure", user_name).in_game);
}

// Files that cannot be written any more do not escape the last save.
TEST_F(GameSessionTest, TheLastSaveLetsNothingOut) {
    session->play_adventure();
    dialogs.settle();
    // The profile folder turns into a file: neither the profile nor the game can be written.
    const std::string folder = Native(user->folder());
    ASSERT_GT(std::filesystem::remove_all(folder), 0u);
    WriteFileBytes(folder, "in the way");
    EXPECT_NO_THROW(session.reset());
    EXPECT_EQ(ReadFileBytes(folder), "in the way");
}

// A test double's session, made without level kinds or screens: what needs them says so, and a
// user it cannot open games for is not taken.
class BareSession : public GameSession {};

TEST(BareGameSession, AUserNeedsTheLevelKindsAndTheScreensTheirOwn) {
    BareSession session;
    EXPECT_NO_THROW(session.set_user(nullptr));
    EXPECT_THROW(session.set_user(std::make_shared<User>("a")), std::logic_error);
    EXPECT_EQ(session.current_user(), nullptr);
    EXPECT_FALSE(session.has_game());
    EXPECT_THROW(session.screens(), std::logic_error);
}

// A survival game whose one level is a small board under the levels' test skin.
class SessionLevelTest : public GameSessionTest {
protected:
    void SetUp() override {
        zelvo::make_directories(levels_xml_path());
        WriteFileBytes(levels_xml_path(),
                       "<?xml version=\"1.0\"?>\n<root>\n"
                       "<boards><small width=\"3\" height=\"2\" cells=\"1,1,1,1,1,1\" position=\"100 50\" "
                       "dimensions=\"400 300\"/></boards>\n"
                       "<lives><at_start adventure=\"3\" survival=\"1\"/></lives>\n"
                       "<survival board=\"small\" flowers_count=\"8\" flowers_set=\"test\" "
                       "skin_size_set=\"test_size\" percent=\"1\" dead_limit=\"3\" turns_to_ill=\"6\">\n"
                       " <survival><l mode=\"survival\"/></survival>\n"
                       "</survival>\n</root>\n");
        GameSessionTest::SetUp();
        // The level's skin and the game screen the map shows the level on.
        using kandrel::test::LevelSkin;
        std::vector<kandrel::test::HudSkin::Picture> pictures = LevelSkin::Pictures();
        pictures.push_back({"root/game/decor", 4, 4, 0xFF102030u});
        skin = std::make_unique<kandrel::test::HudSkin>(pictures, LevelSkin::Fonts(), LevelSkin::SkinXml(),
                                                        LevelSkin::TextsXml());
    }
    void TearDown() override {
        GameSessionTest::TearDown();
        zelvo::delete_file(levels_xml_path());
    }
    std::unique_ptr<kandrel::test::HudSkin> skin;
};

// The file keeps the totals of finished levels only; the running score counts the level too.
TEST_F(SessionLevelTest, SavingInALevelKeepsItsStatisticsOutOfTheTotals) {
    session->play_survival();
    dialogs.settle();
    ASSERT_NE(session->game().level(), nullptr);
    // Survival plays its level over a map that is never seen.
    zelvo::plinth::ScreenSystem& screens = *dialogs.app().screen_system();
    ASSERT_EQ(dialogs.top(), "GameScreen");
    auto* map = dynamic_cast<GlobalMapScreen*>(screens.screen_at(screens.depth() - 2));
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(static_cast<zelvo::screens::Screen*>(map->game_screen()), screens.top_screen());
    EXPECT_FALSE(map->control().is_visible());
    AddFinishedLevel(session->game(), big_points, 2);
    session->game().level()->stat().add_points(40);
    session->game().level()->stat().add_gold(3);
    session->save();
    session->save();

    GameFile stored(user->folder(), nullptr, level_kinds());
    ASSERT_TRUE(stored.load("survival"));
    EXPECT_EQ(stored.game()->stat().total_points(), big_points);
    EXPECT_EQ(stored.game()->stat().total_gold(), 2);
    EXPECT_EQ(session->game().stat().total_points(), big_points);
    const StoredRow row = ReadRow("survival", user_name);
    EXPECT_TRUE(row.in_game);
    EXPECT_EQ(row.points, big_points + 40 + GameStat::gold_factor() * (2 + 3));
}

TEST_F(SessionLevelTest, ANewSurvivalGameRunsItsLevelOnAHiddenMapWithEveryBonus) {
    const kandrel::test::NewLogLines created("create new Survival Game");
    session->play_survival();
    settle_on_map();
    // The hidden map has pushed the level's screen.
    ASSERT_EQ(dialogs.top(), "GameScreen");
    zelvo::plinth::ScreenSystem& screens = *dialogs.app().screen_system();
    auto* map = dynamic_cast<GlobalMapScreen*>(screens.screen_at(screens.depth() - 2));
    ASSERT_NE(map, nullptr);
    EXPECT_FALSE(map->control().is_visible());
    ASSERT_TRUE(session->has_game());
    EXPECT_EQ(session->game().name(), "survival");
    EXPECT_NE(dynamic_cast<SurvivalLevel*>(session->game().level()), nullptr);
    for (const char* bonus : {"cut", "heal_all", "heal_all_ill"})
        EXPECT_TRUE(session->game().catalog().is_enabled(bonus)) << bonus;
    EXPECT_EQ(created.count(), 1u);
    // The shop's button shows, but its lesson belongs to the adventure: none comes over the level.
    EXPECT_TRUE(map->shop_button().is_visible());
    EXPECT_EQ(dialogs.top(), "GameScreen");
    EXPECT_FALSE(user->has_item(tutorial_id::kShopButton));
}

}  // namespace
