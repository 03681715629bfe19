// A profile whose file is there but cannot be opened, chosen at start-up or by the player: the
// player is told, nothing is chosen, and the file stays as it was.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "game/app/User.h"
#include "game/app/UserList.h"
#include "menu_pack.h"
#include "message_pack.h"
#include "platform/system/file.h"
#include "platform/system/file_faults.h"
#include "support/test_env.h"

namespace {

using kandrel::test::MenuGame;
using kandrel::test::NewLogLines;
using kandrel::test::ReadFileBytes;
using zelvo::kandrel::UserList;

const std::string kSelect = "root/select_user";
const std::string kMessage = "root/message_screen";

struct Disarm {
    ~Disarm() { platform::ClearFileFaults(); }
};

TEST(UnopenedProfile, ThePlayerIsToldAndChoosesAgainWithTheFileKept) {
    const Disarm disarm;
    MenuGame game;
    MenuGame::make_profiles({"Ann", "Bob"}, "Ann");
    const std::string file = platform::NativePath(UserList().entries()[0].user_file);
    const std::string profile = ReadFileBytes(file);
    const NewLogLines told("MessageScreen constructed: text - Ann cannot be opened");
    platform::InjectFileFault(platform::FileFault::Open, file, EACCES, 1000);

    // The automatic choice takes the last player.
    game.start();
    ASSERT_EQ(game.top(), "MessageScreen");
    EXPECT_EQ(told.count(), 1u);
    EXPECT_EQ(game.user(), "");
    game.click_centred(kMessage, "ok");
    game.settle();
    ASSERT_EQ(game.top(), "SelectUserScreen");

    // Chosen by hand, the same.
    game.click_profile_line(0);
    game.click_centred(kSelect, "ok");
    game.settle();
    ASSERT_EQ(game.top(), "MessageScreen");
    EXPECT_EQ(told.count(), 2u);
    game.click_centred(kMessage, "ok");
    game.settle();
    EXPECT_EQ(UserList().last_user(), "Ann") << "the last player stays who it was";

    // Another player goes on; the file that could not be opened is as it was.
    game.click_profile_line(1);
    game.click_centred(kSelect, "ok");
    game.settle();
    EXPECT_EQ(game.top(), "MainMenuScreen");
    EXPECT_EQ(game.user(), "Bob");
    platform::ClearFileFaults();
    EXPECT_EQ(ReadFileBytes(file), profile);
    EXPECT_FALSE(platform::FileExists(file + ".bad"));
}

}  // namespace
