// A profile whose file is there but cannot be opened, chosen at start-up or by the player: the
// player is told, nothing is chosen, and the file stays as it was. A new player that the list
// cannot hold is not made, and the player is told why.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <set>
#include <string>

#include "game/app/DataPaths.h"
#include "game/app/stored_bytes.h"
#include "game/app/User.h"
#include "game/app/UserList.h"
#include "menu_pack.h"
#include "message_pack.h"
#include "platform/system/file.h"
#include "platform/system/file_faults.h"
#include "support/pipe_release.h"
#include "support/test_env.h"

namespace {

using kandrel::test::MenuGame;
using kandrel::test::NewLogLines;
using kandrel::test::ReadFileBytes;
using kandrel::test::WriteFileBytes;
using zelvo::kandrel::UserList;

const std::string kSelect = "root/select_user";
const std::string kMessage = "root/message_screen";
const std::string kNewUser = "root/new_user";

struct Disarm {
    ~Disarm() { platform::ClearFileFaults(); }
};

TEST(UnopenedProfile, ThePlayerIsToldAndChoosesAgainWithTheFileKept) {
    const Disarm disarm;
    MenuGame game;
    MenuGame::make_profiles({"Ann", "Bob"}, "Ann");
    const UserList made;
    ASSERT_EQ(made.entries().size(), 2u);
    const std::string file = platform::NativePath(made.entries()[0].user_file);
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
    EXPECT_TRUE(game.profile_selected("Ann")) << "the line stays selected";

    // Chosen by hand, the same.
    game.click_profile_line(0);
    game.click_centred(kSelect, "ok");
    game.settle();
    ASSERT_EQ(game.top(), "MessageScreen");
    EXPECT_EQ(told.count(), 2u);
    game.click_centred(kMessage, "ok");
    game.settle();
    EXPECT_TRUE(game.profile_selected("Ann"));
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

// A list that cannot be opened or written would not list the new player at the next start; a
// full one would be read no more. Each is told as it is, and the other players are spoken of
// only when there are some.
TEST(UnopenedProfile, ANewPlayerTheListCannotHoldIsExplainedAndNotMade) {
    enum class Why { kFull, kUnopened, kUnsaved };
    struct Case {
        Why why;
        bool others;
        const char* text;
    };
    // The full list comes last: the next scenario would remove its players one by one.
    for (const Case c : {Case{Why::kUnopened, true, "Unopened"}, Case{Why::kUnsaved, true, "Unsaved"},
                         Case{Why::kUnopened, false, "Alone unopened"},
                         Case{Why::kUnsaved, false, "Alone unsaved"}, Case{Why::kFull, true, "Full"}}) {
        const Why why = c.why;
        const bool full = why == Why::kFull;
        SCOPED_TRACE(c.text);
        const Disarm disarm;
        MenuGame game;
        if (c.others) MenuGame::make_profiles({"Ann", "Bob"});
        const std::string ids_path = platform::NativePath(zelvo::kandrel::users_id_path());
        // A list that lists nobody, so that there is one to fail to open.
        if (!c.others)
            WriteFileBytes(ids_path,
                           kandrel::test::kStreamHeader + kandrel::test::Word(0) + kandrel::test::Word(0));
        if (full) {
            // As many players as the list is read with, the others naming no folder.
            const int32_t bound = UserList::kMaxProfiles;
            std::string bytes =
                kandrel::test::kStreamHeader + kandrel::test::Word(bound) + kandrel::test::Word(bound);
            const UserList made;
            for (const auto& entry : made.entries())
                bytes += kandrel::test::Str(entry.name) + kandrel::test::Str(entry.folder) +
                         kandrel::test::Str(entry.user_file);
            for (auto count = static_cast<int32_t>(made.entries().size()); count < bound; ++count)
                bytes += kandrel::test::Str("p" + std::to_string(count)) + kandrel::test::Str("P/none") +
                         kandrel::test::Str("");
            kandrel::test::WriteFileBytes(ids_path, bytes);
        } else if (why == Why::kUnopened) {
            platform::InjectFileFault(platform::FileFault::Open, ids_path, EACCES, 1000);
        }
        const std::string ids = full ? ReadFileBytes(ids_path) : "";
        game.start();
        // Without a player the list opens the new-player screen itself.
        if (c.others) {
            ASSERT_EQ(game.top(), "SelectUserScreen");
            game.click_centred(kSelect, "new");
            game.settle();
        }
        ASSERT_EQ(game.top(), "NewUserScreen");
        const NewLogLines told(std::string("MessageScreen constructed: text - ") + c.text);
        if (why == Why::kUnsaved)
            platform::InjectFileFault(platform::FileFault::Write, ids_path, ENOSPC, 1000);
        game.player().type_text("Cid");
        game.settle();
        game.click_left(kNewUser, "ok");
        game.settle();
        EXPECT_EQ(game.top(), "MessageScreen");
        EXPECT_EQ(told.count(), 1u);
        game.click_centred(kMessage, "ok");
        game.settle();
        EXPECT_EQ(game.top(), "NewUserScreen") << "the name can be changed, or the screen left";
        EXPECT_EQ(game.user(), "");
        platform::ClearFileFaults();
        if (full) {
            EXPECT_TRUE(ReadFileBytes(ids_path) == ids) << "the list was rewritten";
        }
        EXPECT_EQ(UserList().names().count("Cid"), 0u);
    }
}

// Holds a folder as a writer in it does: it cannot be renamed meanwhile.
class FolderInUse {
public:
    explicit FolderInUse(const std::string& folder) : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY)) {
        EXPECT_GE(fd_, 0) << folder;
        EXPECT_EQ(::flock(fd_, LOCK_EX | LOCK_NB), 0) << folder;
    }
    ~FolderInUse() { ::close(fd_); }
    FolderInUse(const FolderInUse&) = delete;
    FolderInUse& operator=(const FolderInUse&) = delete;

private:
    int fd_;
};

// A player that the list cannot lose (it cannot be opened or written) would come back at the
// next start, and one whose folder cannot be set aside cannot go whole: the deletion is refused,
// the files are kept, and the player is told which.
TEST(UnopenedProfile, ADeletionRefusedIsExplainedAsItHappenedAndThePlayerStays) {
    enum class Why { kUnopened, kUnsaved, kUnmoved };
    for (const Why why : {Why::kUnopened, Why::kUnsaved, Why::kUnmoved}) {
        const char* const text = why == Why::kUnopened  ? "unopened"
                                 : why == Why::kUnsaved ? "unsaved"
                                                        : "unmoved";
        SCOPED_TRACE(text);
        const Disarm disarm;
        MenuGame game;
        MenuGame::make_profiles({"Ann", "Bob"});
        const UserList made;
        ASSERT_EQ(made.entries().size(), 2u);
        const std::string bob_file = platform::NativePath(made.entries()[1].user_file);
        const std::string bob = ReadFileBytes(bob_file);
        const std::string ids_path = platform::NativePath(zelvo::kandrel::users_id_path());
        if (why == Why::kUnopened)
            platform::InjectFileFault(platform::FileFault::Open, ids_path, EACCES, 1000);
        game.start();
        ASSERT_EQ(game.top(), "SelectUserScreen");
        if (why == Why::kUnsaved)
            platform::InjectFileFault(platform::FileFault::Write, ids_path, ENOSPC, 1000);
        std::optional<FolderInUse> in_use;
        if (why == Why::kUnmoved) in_use.emplace(platform::NativePath(made.entries()[1].folder));
        const NewLogLines told(std::string("MessageScreen constructed: text - Bob kept: ") + text);
        game.click_profile_line(1);
        game.click_centred(kSelect, "delete");
        game.settle();
        ASSERT_EQ(game.top(), "MessageScreen");
        game.click_centred(kMessage, "yes");
        game.settle();
        ASSERT_EQ(game.top(), "MessageScreen");
        EXPECT_EQ(told.count(), 1u);
        game.click_centred(kMessage, "ok");
        game.settle();
        ASSERT_EQ(game.top(), "SelectUserScreen");
        in_use.reset();

        // Bob's line is back and still selected, and Bob plays.
        EXPECT_TRUE(game.profile_selected("Bob"));
        game.click_centred(kSelect, "ok");
        game.settle();
        EXPECT_EQ(game.user(), "Bob");
        platform::ClearFileFaults();
        EXPECT_EQ(ReadFileBytes(bob_file), bob);
        EXPECT_EQ(UserList().names(), (std::set<std::string>{"Ann", "Bob"}));
    }
}

// A player's file that is a named pipe (or any file but a regular one) is never waited on at the
// start: it is left in place as a file that cannot be opened, and the start goes on.
TEST(UnopenedProfile, APipeInPlaceOfAPlayersFileIsNotWaitedOnAtTheStart) {
    struct Case {
        const char* file;  // "" for Ann's profile
        const char* top;
        const char* user;
    } cases[] = {
        // The list is read from the folders meanwhile, and Ann was the last player.
        {"users.id", "MainMenuScreen", "Ann"},
        // No last player: the player chooses.
        {"last_logged_user.dat", "SelectUserScreen", ""},
        {"", "MessageScreen", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(*c.file ? c.file : "user.dat");
        std::string path;
        std::string bytes;
        {
            MenuGame game;
            MenuGame::make_profiles({"Ann", "Bob"}, "Ann");
            const UserList users;
            ASSERT_EQ(users.entries().size(), 2u);
            path = platform::NativePath(c.file == std::string("users.id") ? zelvo::kandrel::users_id_path()
                                        : *c.file ? zelvo::kandrel::last_logged_user_path()
                                                  : users.entries()[0].user_file);
            bytes = ReadFileBytes(path);
            ASSERT_TRUE(kandrel::test::MakePipeAt(path));
            const NewLogLines told("MessageScreen constructed: text - Ann cannot be opened");
            {
                const kandrel::test::PipeRelease release({path}, std::chrono::seconds(20));
                game.start();
                EXPECT_FALSE(release.released()) << "the start waited on the pipe";
            }
            EXPECT_EQ(game.top(), c.top);
            EXPECT_EQ(game.user(), c.user);
            EXPECT_EQ(told.count(), *c.file ? 0u : 1u);
            EXPECT_TRUE(kandrel::test::IsPipe(path)) << "left in place";
            EXPECT_FALSE(platform::FileExists(path + ".bad"));
        }
        // The next scenario starts from whole files.
        platform::DeleteFile(path);
        WriteFileBytes(path, bytes);
    }
}

}  // namespace
