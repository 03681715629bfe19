// The hub screens played through the window: the first start, choosing, creating and deleting
// profiles, the new-user name rules, and the main menu's buttons and its exit question.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/graphics/MemoryImage.h"
#include "framework/plinth/BasicScreen.h"
#include "framework/plinth/ScreenControl.h"
#include "framework/plinth/ScreenSystem.h"
#include "game/app/User.h"
#include "game/app/UserList.h"
#include "game/levels/LevelKinds.h"
#include "game/session/GameFile.h"
#include "game/app/app_env.h"
#include "game/screens/MainMenuScreen.h"
#include "game/screens/SessionScreenMaker.h"
#include "game/session/GameSession.h"
#include "menu_pack.h"
#include "message_pack.h"

namespace {

using kandrel::test::MenuGame;
using kandrel::test::NewLogLines;
using zelvo::kandrel::GameFile;
using zelvo::kandrel::User;
using zelvo::kandrel::UserList;
using zelvo::plinth::ScreenControl;

// Skin prefixes for the click helpers. The buttons of new_user are placed by their left edge and
// need click_left; those of the other three are placed by their centre and need click_centred.
const std::string kSelect = "root/select_user";
const std::string kNewUser = "root/new_user";
const std::string kExit = "root/menu_exit";
const std::string kMessage = "root/message_screen";

// The menu's log-off label: the block font's white glyphs, 3 pixels each, a space 2, from the
// skin's (20, 560).
constexpr int kLogOffX = 20, kLogOffRow = 562, kGlyph = 3, kSpaceKey = 2;
// White text on the white glyphs as the glyph blend draws it.
constexpr uint32_t kWhite = 0xFFFDFDFDu;

// Draws the given menu by itself and not the window, so its label can be checked while a dialog
// lies over it. Pixels are stored row by row, and the point must lie inside the picture. The
// snapshot belongs to the caller and is freed here.
uint32_t MenuPixel(zelvo::kandrel::MainMenuScreen& menu, int x, int y) {
    std::unique_ptr<Plinth::MemoryImage> picture(zelvo::plinth::snapshot_screen(menu));
    return picture->GetPixels()[y * picture->mWidth + x];
}

// Asks a new UserList each time, so the answer does not rest on a list that a test or the game
// made earlier.
std::set<std::string> ProfilesOnDisk() { return UserList().names(); }

// The new-user screen from a select-user screen that waits (two profiles, no last user).
void OpenNewUser(MenuGame& game) {
    // Two profiles and no last user leave nothing to choose automatically, which is why the
    // select-user screen stays open. The assertions here end just this helper, and the calling
    // test goes on.
    MenuGame::make_profiles({"Ann", "Bob"});
    game.start();
    ASSERT_EQ(game.top(), "SelectUserScreen");
    game.click_centred(kSelect, "new");
    game.settle();
    ASSERT_EQ(game.top(), "NewUserScreen");
}

TEST(MenuScreens, FirstStartAsksForANameAndTheNewProfileIsCurrentAndRemembered) {
    MenuGame game;
    // Must exist before start(), since the menu is pushed and the fader would be logged there.
    const NewLogLines fader("create menu fader");
    game.start();
    EXPECT_EQ(game.top(), "NewUserScreen");
    EXPECT_EQ(fader.count(), 0u) << "no profile, so the menu does not fade in";

    // Blanks on both sides, so that the stored name shows whether they were removed.
    game.player().type_text("  Zoe ");
    game.player().press_key(ScreenControl::kEnterKey);
    game.settle();

    // The select-user screen closed too, without its list being used.
    EXPECT_EQ(game.top(), "MainMenuScreen");
    EXPECT_EQ(game.user(), "Zoe") << "the name is stored without its surrounding blanks";
    UserList users;
    // The exact set also shows that no second profile was made under the untrimmed name.
    EXPECT_EQ(users.names(), std::set<std::string>{"Zoe"});
    EXPECT_EQ(users.last_user(), "Zoe");
}

TEST(MenuScreens, NewUserNamesThatCannotBeTakenAreExplainedAndCreateNothing) {
    struct Case {
        const char* typed;
        const char* reason;  // the log's word, "" when nothing is said
    };
    // Three blanks count as a typed name and get an explanation, unlike an empty field, which the
    // next test shows is ignored.
    const Case cases[] = {
        {"   ", "blank"},
        {"Ann", "taken"},
        {" Bob  ", "taken"},  // a taken name with blanks around it is still taken
    };
    // A new game for each case, so that neither the typed text nor the log count carries over.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("typed \"") + c.typed + "\"");
        MenuGame game;
        OpenNewUser(game);
        game.player().type_text(c.typed);
        // The log line carries the reason, so this tells a blank name from a taken one, where the
        // top screen would be a MessageScreen for both.
        const NewLogLines refused(std::string("new user name refused: ") + c.reason);
        game.player().press_key(ScreenControl::kEnterKey);
        game.settle();
        EXPECT_EQ(game.top(), "MessageScreen");
        EXPECT_EQ(refused.count(), 1u);

        // OK on the message goes back to the name, which can still be changed.
        game.click_centred(kMessage, "ok");
        game.settle();
        EXPECT_EQ(game.top(), "NewUserScreen");
        // The disabled OK button does nothing at all, not even the message.
        game.click_left(kNewUser, "ok");
        game.settle();
        EXPECT_EQ(game.top(), "NewUserScreen");
        // Still one: the click on the disabled button added no second refusal.
        EXPECT_EQ(refused.count(), 1u);
        EXPECT_EQ(ProfilesOnDisk(), (std::set<std::string>{"Ann", "Bob"}));
        EXPECT_EQ(game.user(), "");
    }
}

TEST(MenuScreens, AnEmptyNameIsIgnoredALetterCaseMakesANewNameAndTheTwelfthCharacterIsTheLast) {
    MenuGame game;
    OpenNewUser(game);
    // No reason is given in the text, so a refusal for any reason would be counted.
    const NewLogLines refused("new user name refused");
    game.player().press_key(ScreenControl::kEnterKey);
    game.settle();
    EXPECT_EQ(game.top(), "NewUserScreen");
    EXPECT_EQ(refused.count(), 0u);

    // Thirteen characters: "annabellelee" fills the twelve places and the exclamation mark is
    // dropped. The profile's name below shows the cut.
    game.player().type_text("annabellelee!");
    game.click_left(kNewUser, "ok");
    game.settle();
    EXPECT_EQ(game.top(), "MainMenuScreen");
    EXPECT_EQ(game.user(), "annabellelee");
    EXPECT_EQ(ProfilesOnDisk(), (std::set<std::string>{"Ann", "Bob", "annabellelee"}));
}

TEST(MenuScreens, CancelAndEscapeLeaveTheNewUserScreenWithoutAProfile) {
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "escape" : "cancel");
        MenuGame game;
        OpenNewUser(game);
        // A name that could be taken is in the field, so leaving must discard it and not create
        // it.
        game.player().type_text("Cid");
        if (escape)
            game.player().press_key(ScreenControl::kEscapeKey);
        else
            game.click_left(kNewUser, "cancel");
        game.settle();
        EXPECT_EQ(game.top(), "SelectUserScreen");
        EXPECT_EQ(ProfilesOnDisk(), (std::set<std::string>{"Ann", "Bob"}));
        // The list was filled again: its first line still chooses Ann.
        game.click_profile_line(0);
        game.click_centred(kSelect, "ok");
        game.settle();
        // Choosing Ann proves that the list has its lines again and that OK works on them after
        // the return.
        EXPECT_EQ(game.user(), "Ann");
    }
}

TEST(MenuScreens, AutomaticChoiceAtStartUp) {
    // The chosen name decides both expectations: empty means no current user and a waiting
    // select-user screen, otherwise the main menu is on top.
    struct Case {
        std::vector<std::string> profiles;
        std::string last;
        std::string chosen;  // "" when the screen waits
    };
    const Case cases[] = {
        {{"Ann"}, "Nobody", "Ann"},             // one profile, whatever the file says
        {{"Ann", "Bob", "Cid"}, "Bob", "Bob"},  // the last user
        {{"Ann", "Bob"}, "Nobody", ""},         // the last user is gone: wait
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("last user " + c.last);
        MenuGame game;
        // Both the profiles and the last user's name must be stored before start(), where the
        // choice is made.
        MenuGame::make_profiles(c.profiles, c.last);
        game.start();
        EXPECT_EQ(game.user(), c.chosen);
        EXPECT_EQ(game.top(), c.chosen.empty() ? "SelectUserScreen" : "MainMenuScreen");
    }
}

TEST(MenuScreens, WithProfilesTheMenuFadesInFromBlackOverOneSecond) {
    MenuGame game;
    MenuGame::make_profiles({"Ann"});
    const NewLogLines fader("create menu fader after loading");
    // The session and the menu are built by hand because start() runs until the fade is over. The
    // game's own menu stays null, so settle() must not be called in this test.
    kandrel::test::StartGameAppOnPack(game.app());
    zelvo::kandrel::GameSession session(game.app(), std::make_unique<zelvo::kandrel::SessionScreenMaker>(),
                                        zelvo::kandrel::level_kinds());
    zelvo::kandrel::MainMenuScreen menu(session);
    game.app().screen_system()->push_screen(&menu);
    // Half a second is inside the fade, so the menu is still hidden; 0.7 more makes 1.2 seconds,
    // past its end.
    game.player().advance(0.5);
    EXPECT_EQ(fader.count(), 1u);
    EXPECT_FALSE(menu.control().is_visible());
    game.player().advance(0.7);
    EXPECT_TRUE(menu.control().is_visible());
    // The local menu and session are destroyed before the game, so the menu must be off the stack
    // first, and the step lets the clearing take effect. The game's destructor then clears an
    // empty stack.
    game.app().screen_system()->clear_screens();
    game.player().advance(0.05);
}

TEST(MenuScreens, LogOffAndChooseAnotherProfileByOkOrByADoubleClick) {
    for (const bool twice : {false, true}) {
        SCOPED_TRACE(twice ? "double click" : "OK");
        MenuGame game;
        MenuGame::make_profiles({"Ann", "Bob"}, "Ann");
        game.start();
        ASSERT_EQ(game.user(), "Ann");

        game.click_menu("logoff");
        game.settle();
        EXPECT_EQ(game.top(), "SelectUserScreen");
        EXPECT_EQ(game.user(), "");
        // Without automatic choice the last user is only preselected: OK takes it.
        game.click_profile_line(1, twice);
        if (!twice) game.click_centred(kSelect, "ok");
        game.settle();
        EXPECT_EQ(game.top(), "MainMenuScreen");
        EXPECT_EQ(game.user(), "Bob");
        EXPECT_EQ(UserList().last_user(), "Bob");
    }
}

// The profile leaves as the player left it: what changed since the last save is written.
TEST(MenuScreens, LoggingOffSavesTheProfile) {
    MenuGame game;
    MenuGame::make_profiles({"Ann", "Bob"}, "Ann");
    game.start();
    ASSERT_EQ(game.user(), "Ann");
    // Changes the profile in memory and nothing here saves it, so finding the item on disk later
    // can come just from the log-off.
    game.session().current_user()->add_item("seen_before_log_off");
    game.click_menu("logoff");
    game.settle();
    ASSERT_EQ(game.user(), "");
    // Loaded through a new UserList, so the check reads the stored profile and not the object the
    // session held.
    const std::shared_ptr<User> stored = UserList().load_user("Ann");
    ASSERT_NE(stored, nullptr);
    EXPECT_TRUE(stored->has_item("seen_before_log_off"));
}

TEST(MenuScreens, AfterALogOffTheLastUserIsPreselected) {
    MenuGame game;
    // Bob is the second line, so a list that simply preselected its first line would give Ann and
    // fail.
    MenuGame::make_profiles({"Ann", "Bob"}, "Bob");
    game.start();
    game.click_menu("logoff");
    game.settle();
    ASSERT_EQ(game.top(), "SelectUserScreen");
    EXPECT_EQ(game.user(), "") << "nothing is chosen before OK";
    // No line is clicked before OK, which leaves the preselection as the source of the choice.
    game.click_centred(kSelect, "ok");
    game.settle();
    EXPECT_EQ(game.user(), "Bob");
}

TEST(MenuScreens, TheLogOffButtonNamesTheCurrentPlayerAndHidesWhileNoneIsCurrent) {
    MenuGame game;
    MenuGame::make_profiles({"Annabelle"});
    game.start();
    ASSERT_EQ(game.user(), "Annabelle");
    // "Not Annabelle?": "Not", a space, then ten glyphs.
    const int space = kLogOffX + 3 * kGlyph;
    // With the constants, the space starts at 20 + 3 * 3 = 29 and the label ends at 29 + 2 + 10 *
    // 3 = 61. "Annabelle?" is nine letters and the question mark.
    const int end = space + kSpaceKey + 10 * kGlyph;
    EXPECT_EQ(MenuPixel(game.menu(), kLogOffX, kLogOffRow), kWhite);
    EXPECT_NE(MenuPixel(game.menu(), space, kLogOffRow), kWhite);
    // Pixel 60 is the last one of the tenth glyph and 61 lies just past it, so together they fix
    // the label's length: a shorter name fails the first check and a longer one the second.
    EXPECT_EQ(MenuPixel(game.menu(), end - 1, kLogOffRow), kWhite);
    EXPECT_NE(MenuPixel(game.menu(), end, kLogOffRow), kWhite);

    game.click_menu("logoff");
    game.settle();
    ASSERT_EQ(game.top(), "SelectUserScreen");
    // The menu is drawn without the select-user screen over it, so the missing white means the
    // label itself is hidden.
    EXPECT_NE(MenuPixel(game.menu(), kLogOffX, kLogOffRow), kWhite);
}

TEST(MenuScreens, DeletingAProfileAsksFirstAndNoKeepsIt) {
    MenuGame game;
    MenuGame::make_profiles({"Ann", "Bob", "Cid"});
    game.start();
    ASSERT_EQ(game.top(), "SelectUserScreen");
    // Kept before the deletion, when the entry still exists. Index 1 is Bob, as the entries are
    // taken to be in the order of the list's lines.
    const std::string bob_folder = UserList().entries()[1].folder;

    game.click_profile_line(1);
    game.click_centred(kSelect, "delete");
    game.settle();
    ASSERT_EQ(game.top(), "MessageScreen");
    game.click_centred(kMessage, "no");
    game.settle();
    EXPECT_EQ(game.top(), "SelectUserScreen");
    EXPECT_EQ(ProfilesOnDisk(), (std::set<std::string>{"Ann", "Bob", "Cid"}));

    // Delete is pressed again without picking a line, so this also relies on the selection
    // surviving the answer No.
    game.click_centred(kSelect, "delete");
    game.settle();
    game.click_centred(kMessage, "yes");
    game.settle();
    EXPECT_EQ(game.top(), "SelectUserScreen");
    EXPECT_EQ(ProfilesOnDisk(), (std::set<std::string>{"Ann", "Cid"}));
    // The name leaving the list is not enough: the profile's folder must be gone from disk as
    // well.
    EXPECT_FALSE(std::filesystem::exists(bob_folder));

    // Bob's line went; the selection moved to the next line, Cid.
    game.click_centred(kSelect, "ok");
    game.settle();
    EXPECT_EQ(game.user(), "Cid");
}

// The line the player picked stays picked when the new-player screen is left: the list is
// filled again under it.
TEST(MenuScreens, ThePickedLineStaysPickedAfterTheNewPlayerScreenIsCancelled) {
    MenuGame game;
    MenuGame::make_profiles({"Ann", "Bob", "Cid"}, "Bob");
    game.start();
    game.click_menu("logoff");
    game.settle();
    ASSERT_EQ(game.top(), "SelectUserScreen");
    game.click_profile_line(2);
    game.click_centred(kSelect, "new");
    game.settle();
    ASSERT_EQ(game.top(), "NewUserScreen");
    game.click_left(kNewUser, "cancel");
    game.settle();
    ASSERT_EQ(game.top(), "SelectUserScreen");
    // Asks through the Delete question, which is answered No, so Cid still exists for OK to choose
    // afterwards.
    EXPECT_TRUE(game.profile_selected("Cid"));
    game.click_centred(kSelect, "ok");
    game.settle();
    EXPECT_EQ(game.user(), "Cid");
}

TEST(MenuScreens, HighScoresAndOptionsOpenFromTheMenuAndComeBack) {
    struct Case {
        const char* button;
        const char* screen;
    };
    for (const Case c : {Case{"highscores", "HighScoresScreen"}, Case{"options", "OptionsScreen"}}) {
        SCOPED_TRACE(c.button);
        MenuGame game;
        MenuGame::make_profiles({"Ann"});
        game.start();
        game.click_menu(c.button);
        game.settle();
        EXPECT_EQ(game.top(), c.screen);
        // Escape goes to the dialog on top, so it closes that and does not raise the menu's exit
        // question.
        game.player().press_key(ScreenControl::kEscapeKey);
        game.settle();
        EXPECT_EQ(game.top(), "MainMenuScreen");
        EXPECT_EQ(game.user(), "Ann");
    }
}

TEST(MenuScreens, LeavingAGameSavesAndClosesItAndAFinishedOneShowsItsHighScores) {
    for (const bool finished : {false, true}) {
        SCOPED_TRACE(finished ? "finished" : "left");
        MenuGame game;
        MenuGame::make_profiles({"Ann"});
        game.start();
        game.click_menu("play");
        game.settle();
        // A new adventure's map opens with the first location's dialogue: read, it leaves the map.
        ASSERT_EQ(game.top(), "StartLocationScreen");
        // The map cannot be left while this dialogue covers it, and both ways out below start from
        // the map.
        game.player().press_key(ScreenControl::kEnterKey);
        game.settle();
        ASSERT_EQ(game.top(), "GlobalMapScreen");
        ASSERT_TRUE(game.session().has_game());

        if (finished) {
            // What the game screen does when the game ends: the result, the exit flag, the pop.
            game.session().finish_game();
            game.session().request_exit_to_menu(true);
            game.app().screen_system()->pop_screen();
        } else {
            // The player leaves by the map's menu (Escape opens it, as its button does).
            game.player().press_key(ScreenControl::kEscapeKey);
            game.settle();
            ASSERT_EQ(game.top(), "GameMenuScreen");
            game.click_centred("root/game_menu", "exit_game");
        }
        // Both branches wait here, so that the menu is uncovered and has dealt with the ended game
        // before the checks.
        game.settle();

        EXPECT_FALSE(game.session().has_game());
        // The request must be used up by now; one left standing would still be there when the next
        // game is played.
        EXPECT_FALSE(game.session().exit_to_menu_requested());
        std::string saved = GameFile::path(game.session().current_user()->folder(), "adventure");
        // Backslashes become slashes so that the standard file functions find the path on
        // platforms where a backslash is not a separator.
        std::replace(saved.begin(), saved.end(), '\\', '/');
        // A game that was left keeps its file so that it can go on later; a finished one has none.
        EXPECT_EQ(std::filesystem::exists(saved), !finished);
        EXPECT_EQ(game.top(), finished ? "HighScoresScreen" : "MainMenuScreen");
    }
}

TEST(MenuScreens, SurvivalBeforeItIsOpenedOnlyExplains) {
    MenuGame game;
    MenuGame::make_profiles({"Ann"});
    game.start();
    game.click_menu("survival");
    game.settle();
    EXPECT_EQ(game.top(), "MessageScreen");
    // The message alone would not show that no game was begun behind it.
    EXPECT_FALSE(game.session().has_game());
    game.click_centred(kMessage, "ok");
    game.settle();
    EXPECT_EQ(game.top(), "MainMenuScreen");
}

TEST(MenuScreens, TheExitQuestionCancelsByButtonOrEscapeAndOpensByButtonOrEscape) {
    MenuGame game;
    MenuGame::make_profiles({"Ann"});
    game.start();
    // Both rounds use one game, so the second also shows that the question opens again after being
    // cancelled. In that round the same key opens it from the menu and closes it from the
    // question.
    for (const bool by_escape : {false, true}) {
        SCOPED_TRACE(by_escape ? "escape" : "buttons");
        if (by_escape)
            game.player().press_key(ScreenControl::kEscapeKey);
        else
            game.click_menu("exit");
        game.settle();
        EXPECT_EQ(game.top(), "MenuExitScreen");
        if (by_escape)
            game.player().press_key(ScreenControl::kEscapeKey);
        else
            game.click_centred(kExit, "cancel");
        game.settle();
        EXPECT_EQ(game.top(), "MainMenuScreen");
        EXPECT_EQ(game.user(), "Ann");
    }
}

TEST(MenuScreens, LoggingOffFromTheExitQuestionAsksForAPlayerWithoutChoosingOne) {
    MenuGame game;
    MenuGame::make_profiles({"Ann"});
    game.start();
    game.click_menu("exit");
    game.settle();
    game.click_centred(kExit, "logoff");
    game.settle();
    EXPECT_EQ(game.top(), "SelectUserScreen");
    // At start the single profile was chosen without asking, so this shows that the automatic
    // choice is left out after a log-off.
    EXPECT_EQ(game.user(), "") << "a single profile is not chosen again by itself";
}

TEST(MenuScreens, ExitEmptiesTheWholeStack) {
    MenuGame game;
    MenuGame::make_profiles({"Ann"});
    game.start();
    game.click_menu("exit");
    game.settle();
    game.click_centred(kExit, "exit");
    // One step and not settle(), because the stack is expected to be empty and there is no screen
    // left to become quiet.
    game.player().advance(0.1);
    EXPECT_TRUE(game.app().screen_system()->empty());
}

}  // namespace
