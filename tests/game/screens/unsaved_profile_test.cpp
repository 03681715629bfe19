// A player whose profile cannot be saved is told so where the player meets the save: when the
// player is taken on, at the start or by hand, on the map, and when the player quits from the main
// menu, whatever she was told before.
// Each folder takes no writes in a way that holds for any user, root included: a file stands where
// the folder was, or the file layer fails every write into it.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "framework/plinth/Point.h"
#include "framework/plinth/ScreenControl.h"
#include "framework/plinth/ScreenSystem.h"
#include "game/app/User.h"
#include "game/app/UserList.h"
#include "game/controls/LocationControl.h"
#include "game/screens/GlobalMapScreen.h"
#include "game/session/GameSession.h"
#include "menu_pack.h"
#include "message_pack.h"
#include "platform/system/file.h"
#include "platform/system/file_faults.h"
#include "support/test_env.h"

namespace {

using kandrel::test::MenuGame;
using kandrel::test::NewLogLines;
using zelvo::kandrel::GlobalMapScreen;
using zelvo::kandrel::UserList;
using zelvo::plinth::ScreenControl;

const std::string kExit = "root/menu_exit";
const std::string kGameMenu = "root/game_menu";
const std::string kLevelStat = "root/level_stat";
constexpr double kScreenLimitSeconds = 5;
// Long enough for the level to start, play out and show its result.
constexpr double kLevelLimitSeconds = 30;
const std::string kMessage = "root/message_screen";
const std::string kSelect = "root/select_user";
const std::string kTold = "MessageScreen constructed: text - ";

struct Disarm {
    ~Disarm() { platform::ClearFileFaults(); }
};

// The player's folder as the list names it; empty for a player not listed.
std::string FolderOf(const std::string& name) {
    const UserList users;
    for (const auto& entry : users.entries())
        if (entry.name == name) return platform::NativePath(entry.folder);
    return {};
}

// The open location the map shows, clicked where it shows it, its story accepted, its level played
// on the game screen to its result, and the result and the location's closing words read and
// closed; the map is on top again.
void PlayTheNextLevel(MenuGame& game) {
    auto* map = dynamic_cast<GlobalMapScreen*>(game.app().screen_system()->top_screen());
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->location_controls().size(), 1u);
    const zelvo::plinth::Control& location = *map->location_controls().front();
    const zelvo::plinth::Point at = location.absolute_position();
    game.player().click_at(at.x + location.size().x / 2, at.y + location.size().y / 2);
    game.settle();
    ASSERT_EQ(game.top(), "StartLocationScreen");
    game.player().press_key(ScreenControl::kEnterKey);
    ASSERT_TRUE(game.player().run_until([&] { return game.top() == "GameScreen"; }, kScreenLimitSeconds));
    ASSERT_TRUE(game.player().run_until([&] { return game.top() == "LevelStatScreen"; }, kLevelLimitSeconds))
        << game.top();
    game.settle();
    game.click_centred(kLevelStat, "ok");
    game.settle();
    // The location's closing words.
    ASSERT_EQ(game.top(), "StartLocationScreen");
    game.player().press_key(ScreenControl::kEnterKey);
    game.settle();
    ASSERT_EQ(game.top(), "GlobalMapScreen");
}

// A plain file stands where the player's folder was, which is kept aside and put back at the end.
class FolderReplacedByAFile {
public:
    explicit FolderReplacedByAFile(std::string folder) : folder_(std::move(folder)) {
        std::filesystem::rename(folder_, folder_ + ".kept");
        kandrel::test::WriteFileBytes(folder_, "not a folder");
    }
    ~FolderReplacedByAFile() {
        std::filesystem::remove(folder_);
        std::filesystem::rename(folder_ + ".kept", folder_);
    }
    FolderReplacedByAFile(const FolderReplacedByAFile&) = delete;
    FolderReplacedByAFile& operator=(const FolderReplacedByAFile&) = delete;

private:
    std::string folder_;
};

// Ann's profile is gone and her folder takes no writes: the profile made again for her cannot be
// saved. Chosen by the start as the last player or by hand after a log-off, she is told once on
// the main menu, and plays on.
TEST(UnsavedProfile, APlayerTakenOnWhoseProfileCannotBeSavedIsTold) {
    for (const bool at_start : {true, false}) {
        SCOPED_TRACE(at_start ? "the last player, chosen at the start" : "chosen by hand");
        const Disarm disarm;
        MenuGame game;
        MenuGame::make_profiles({"Ann", "Bob"}, at_start ? "Ann" : "Bob");
        const std::string folder = FolderOf("Ann");
        ASSERT_FALSE(folder.empty());
        std::filesystem::remove(folder + "/user.dat");
        platform::InjectFileFault(platform::FileFault::Write, folder, EROFS, 1000);
        const NewLogLines told(kTold + "Progress unsaved");
        game.start();
        if (!at_start) {
            ASSERT_EQ(game.user(), "Bob");
            game.click_menu("logoff");
            game.settle();
            ASSERT_EQ(game.top(), "SelectUserScreen");
            game.click_profile_line(0);
            game.click_centred(kSelect, "ok");
            game.settle();
        }
        EXPECT_EQ(game.user(), "Ann");
        EXPECT_EQ(told.count(), 1u);
        if (game.top() != "MessageScreen") {
            ADD_FAILURE() << "no notice over the " << game.top();
            continue;
        }
        game.click_centred(kMessage, "ok");
        game.settle();
        EXPECT_EQ(game.top(), "MainMenuScreen");
        EXPECT_EQ(told.count(), 1u) << "told once";
    }
}

// Quitting saves the profile a last time: when that fails the player learns it before the game
// ends, in words that do not speak of playing on, and the game ends once the notice is read.
TEST(UnsavedProfile, QuittingWithAProfileThatCannotBeSavedIsToldBeforeTheGameEnds) {
    MenuGame game;
    MenuGame::make_profiles({"Ann"}, "Ann");
    game.start();
    ASSERT_EQ(game.user(), "Ann");
    // Something changed since the last save: a lesson seen on the menu.
    game.session().current_user()->add_item("seen_before_quitting");
    const FolderReplacedByAFile replaced(FolderOf("Ann"));
    const NewLogLines told(kTold + "Progress unsaved on leaving");
    game.click_menu("exit");
    game.settle();
    game.click_centred(kExit, "exit");
    game.settle();
    ASSERT_EQ(game.top(), "MessageScreen");
    EXPECT_EQ(told.count(), 1u);
    game.click_centred(kMessage, "ok");
    game.player().advance(0.1);
    EXPECT_TRUE(game.app().screen_system()->empty());
}

// Ann's folder stops taking writes once she is at the menu. Her new adventure's first save point
// fails and the map tells her she can play on; she does: she plays the next location's level, whose
// result is a save point, and leaves the game for the menu, another; both fail unsaid. Quitting then
// loses all she did since the map's notice unless the last save is told again; a folder that takes
// writes again by then has saved it all, and nothing is told.
TEST(UnsavedProfile, QuittingAfterTheMapToldOfAnUnsavedProgressTellsTheLastSaveAgain) {
    for (const bool refusing : {true, false}) {
        SCOPED_TRACE(refusing ? "the folder still takes no writes" : "the folder takes writes again");
        MenuGame game(kandrel::test::MenuPack::level_folder());
        MenuGame::make_profiles({"Ann"}, "Ann");
        game.start();
        ASSERT_EQ(game.user(), "Ann");
        std::optional<FolderReplacedByAFile> replaced(std::in_place, FolderOf("Ann"));
        const NewLogLines told(kTold + "Progress unsaved");
        const NewLogLines told_leaving(kTold + "Progress unsaved on leaving");
        const NewLogLines unsaved("Cannot save");

        game.click_menu("play");
        game.settle();
        ASSERT_EQ(game.top(), "StartLocationScreen");
        game.player().press_key(ScreenControl::kEnterKey);
        game.settle();
        ASSERT_EQ(game.top(), "MessageScreen") << "told on the map";
        EXPECT_EQ(told.count(), 1u);
        game.click_centred(kMessage, "ok");
        game.settle();
        ASSERT_EQ(game.top(), "GlobalMapScreen");

        const size_t unsaved_on_the_map = unsaved.count();
        ASSERT_NO_FATAL_FAILURE(PlayTheNextLevel(game));
        // Back to the menu by the map's own menu.
        game.player().press_key(ScreenControl::kEscapeKey);
        game.settle();
        ASSERT_EQ(game.top(), "GameMenuScreen");
        game.click_centred(kGameMenu, "exit_game");
        game.settle();
        ASSERT_EQ(game.top(), "MainMenuScreen");
        EXPECT_GE(unsaved.count(), unsaved_on_the_map + 2) << "the level's result and the way out saved";
        EXPECT_EQ(told.count(), 1u) << "told once while she plays on";

        if (!refusing) replaced.reset();
        game.click_menu("exit");
        game.settle();
        game.click_centred(kExit, "exit");
        game.settle();
        if (refusing) {
            ASSERT_EQ(game.top(), "MessageScreen") << "the game ended untold";
            EXPECT_EQ(told_leaving.count(), 1u);
            game.click_centred(kMessage, "ok");
            game.player().advance(0.1);
        }
        EXPECT_EQ(told_leaving.count(), refusing ? 1u : 0u);
        EXPECT_TRUE(game.app().screen_system()->empty());
    }
}

}  // namespace
