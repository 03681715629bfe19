// The player list over folders whose numbers, links and set-aside names do not say plainly whose
// they are: each player keeps its own folder by what is on the disk, a start killed half way
// decides as the whole one would, and a removal takes its player's folders and no one else's.
#include <gtest/gtest.h>
#include <unistd.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/app/ProfileFolders.h"
#include "game/app/User.h"
#include "game/app/UserList.h"
#include "platform/system/file.h"
#include "player_folders.h"
#include "stored_bytes.h"
#include "support/test_env.h"

namespace {

using namespace zelvo::kandrel;
using kandrel::test::MakeTempDir;
using kandrel::test::ReadFileBytes;
using kandrel::test::WriteFileBytes;

std::string FaultList(const std::vector<std::pair<std::string, std::string>>& entries, int32_t next = 10) {
    return kandrel::test::PlayerListBytes(entries, next);
}

void FaultPlayerIn(const std::string& folder, const std::string& name) {
    kandrel::test::PlayerFolderIn(folder, name);
}

using kandrel::test::CutProfileIn;

void LinkAs(const std::string& target, const std::string& link) {
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0) << link;
}

std::string BytesOrMissing(const std::string& path) {
    return platform::FileExists(path) ? ReadFileBytes(path) : "(missing)";
}

bool SameFolder(const std::string& a, const std::string& b) {
    platform::FileIdentity first, second;
    return platform::GetFileIdentity(a, first) && platform::GetFileIdentity(b, second) && first == second;
}

// The player loads from the folder, with its own profile and saved game there.
void ExpectOwnGameIn(UserList& list, const std::string& name, const std::string& folder) {
    const auto user = list.load_user(name);
    ASSERT_TRUE(user) << name;
    EXPECT_EQ(user->folder(), folder) << name;
    EXPECT_TRUE(user->has_item(name + "'s item")) << name << " does not load its own profile";
    EXPECT_EQ(BytesOrMissing(folder + "/adventure.game"), name + "'s game");
}

// The player loads, in a folder that is not the given one, without that folder's profile.
void ExpectKeptFrom(UserList& list, const std::string& name, const std::string& others,
                    const std::string& owner) {
    const auto user = list.load_user(name);
    ASSERT_TRUE(user) << name;
    EXPECT_FALSE(SameFolder(user->folder(), others)) << name << " is given " << owner << "'s folder";
    EXPECT_FALSE(user->has_item(owner + "'s item")) << name << " plays " << owner << "'s game";
    EXPECT_TRUE(list.save_user(*user));
}

// Two names reach one folder: a link to it counts as that folder, so its player is the one its
// profile names, whichever number each entry gives.
TEST(UserListFaults, ClaimsAreCountedByFolderNotByNumber) {
    const std::string dir = MakeTempDir();
    FaultPlayerIn(dir + "/0", "Zoe");
    LinkAs("0", dir + "/2");
    WriteFileBytes(dir + "/users.id", FaultList({{"Eve", dir + "/0"}, {"Zoe", dir + "/2"}}));
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start == 0 ? "the first start" : "the next start");
        UserList list(dir);
        EXPECT_EQ(list.names(), (std::set<std::string>{"Eve", "Zoe"}));
        ExpectKeptFrom(list, "Eve", dir + "/0", "Zoe");
        const auto zoe = list.load_user("Zoe");
        ASSERT_TRUE(zoe);
        EXPECT_TRUE(SameFolder(zoe->folder(), dir + "/0")) << zoe->folder();
        EXPECT_TRUE(zoe->has_item("Zoe's item"));
        EXPECT_EQ(ProfileFolders::read_profile_name(dir + "/0"), "Zoe");
    }
}

// A player's folder kept elsewhere behind a link that two entries name is the one its profile
// names, in either order of the list; the other gets a fresh folder and never rewrites it.
TEST(UserListFaults, ALinkOutThatTwoEntriesNameIsThePlayersItsProfileNames) {
    for (const bool eve_first : {true, false}) {
        SCOPED_TRACE(eve_first ? "Eve listed first" : "Zoe listed first");
        const std::string dir = MakeTempDir();
        const std::string elsewhere = MakeTempDir("elsewhere") + "/zoe";
        FaultPlayerIn(elsewhere, "Zoe");
        LinkAs(elsewhere, dir + "/2");
        FaultPlayerIn(dir + "/1", "Bob");
        std::vector<std::pair<std::string, std::string>> entries = {{"Zoe", dir + "/2"}, {"Bob", dir + "/1"}};
        entries.insert(eve_first ? entries.begin() : entries.begin() + 1, {"Eve", dir + "/2"});
        WriteFileBytes(dir + "/users.id", FaultList(entries));
        WriteFileBytes(dir + "/last_logged_user.dat",
                       kandrel::test::kStreamHeader + kandrel::test::Str("Eve"));
        UserList list(dir);
        EXPECT_EQ(list.names(), (std::set<std::string>{"Bob", "Eve", "Zoe"}));
        EXPECT_EQ(list.last_user(), "Eve");
        ExpectKeptFrom(list, "Eve", elsewhere, "Zoe");
        EXPECT_EQ(ProfileFolders::read_profile_name(elsewhere), "Zoe") << "Zoe's profile was written over";
        ExpectOwnGameIn(list, "Zoe", dir + "/2");
        ExpectOwnGameIn(list, "Bob", dir + "/1");
        UserList again(dir);
        ExpectOwnGameIn(again, "Zoe", dir + "/2");
    }
}

// A link to a number no folder holds yet: the folder it leads to is made, and the player saves
// through the link.
TEST(UserListFaults, ALinkToANumberNotMadeYetLeadsToAFolderItsPlayerSavesIn) {
    const std::string dir = MakeTempDir();
    LinkAs("5", dir + "/2");
    WriteFileBytes(dir + "/users.id", FaultList({{"Eve", dir + "/2"}}));
    {
        UserList list(dir);
        const auto eve = list.load_user("Eve");
        ASSERT_TRUE(eve);
        EXPECT_EQ(eve->folder(), dir + "/2");
        eve->add_item("Eve's item");
        EXPECT_TRUE(list.save_user(*eve)) << "Eve cannot save";
        EXPECT_EQ(ProfileFolders::read_profile_name(dir + "/5"), "Eve");
    }
    UserList again(dir);
    const auto eve = again.load_user("Eve");
    ASSERT_TRUE(eve);
    EXPECT_EQ(eve->folder(), dir + "/2");
    EXPECT_TRUE(eve->has_item("Eve's item"));
}

// Links 5 -> 6 and 7 -> 6 with 6 not made are one folder: the first player listed keeps it, the
// other gets a folder of its own and never saves over the first one's.
TEST(UserListFaults, LinksToOneMissingNumberAreOneFolder) {
    const std::string dir = MakeTempDir();
    LinkAs("6", dir + "/5");
    LinkAs("6", dir + "/7");
    WriteFileBytes(dir + "/users.id", FaultList({{"Eve", dir + "/5"}, {"Bob", dir + "/7"}}));
    UserList list(dir);
    const auto eve = list.load_user("Eve");
    ASSERT_TRUE(eve);
    eve->add_item("Eve's item");
    ASSERT_TRUE(list.save_user(*eve));
    ExpectKeptFrom(list, "Bob", dir + "/6", "Eve");
    EXPECT_EQ(ProfileFolders::read_profile_name(dir + "/6"), "Eve") << "Bob saved over Eve's profile";
    UserList again(dir);
    const auto eve_again = again.load_user("Eve");
    ASSERT_TRUE(eve_again);
    EXPECT_TRUE(eve_again->has_item("Eve's item"));
}

// The entry follows its folder put back from an unfinished removal, whose profile does not read:
// the player keeps its saved game.
TEST(UserListFaults, AnEntryNamingASetAsideFolderFollowsItBack) {
    const std::string dir = MakeTempDir();
    FaultPlayerIn(dir + "/0", "Zoe");
    FaultPlayerIn(dir + "/3.removed", "Ann");
    CutProfileIn(dir + "/3.removed");
    WriteFileBytes(dir + "/users.id", FaultList({{"Zoe", dir + "/0"}, {"Ann", dir + "/3.removed"}}));
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start == 0 ? "the first start" : "the next start");
        UserList list(dir);
        const auto ann = list.load_user("Ann");
        ASSERT_TRUE(ann);
        EXPECT_EQ(ann->folder(), dir + "/3");
        EXPECT_EQ(BytesOrMissing(dir + "/3/adventure.game"), "Ann's game");
        ExpectOwnGameIn(list, "Zoe", dir + "/0");
    }
}

// Killed after 007 was renamed to 7 and before the list naming 7 was written: the player whose
// profile does not read keeps 7 and the game in it.
TEST(UserListFaults, AKillBetweenRespellingAndTheListsWriteKeepsThePlayersFolder) {
    const std::string dir = MakeTempDir();
    FaultPlayerIn(dir + "/7", "Ann");
    CutProfileIn(dir + "/7");
    WriteFileBytes(dir + "/users.id", FaultList({{"Ann", dir + "/007"}}));
    UserList list(dir);
    const auto ann = list.load_user("Ann");
    ASSERT_TRUE(ann);
    EXPECT_EQ(ann->folder(), dir + "/7");
    EXPECT_EQ(BytesOrMissing(dir + "/7/adventure.game"), "Ann's game");
}

// A set-aside folder that an entry names is that player's, kept under that name while its number
// is another's. The removal of the player holding the number would set its folder aside under that
// very name: it is refused and deletes none of it, until the set-aside player is removed.
TEST(UserListFaults, ARemovalNeverDeletesAFolderAnEntryNames) {
    const std::string dir = MakeTempDir();
    FaultPlayerIn(dir + "/0", "Zoe");
    FaultPlayerIn(dir + "/1", "Bob");
    FaultPlayerIn(dir + "/1.removed", "Eve");
    WriteFileBytes(dir + "/users.id",
                   FaultList({{"Zoe", dir + "/0"}, {"Bob", dir + "/1"}, {"Eve", dir + "/1.removed"}}, 2));
    {
        UserList list(dir);
        EXPECT_FALSE(list.remove_user("Bob"));
        EXPECT_EQ(list.remove_refusal(), UserList::RemoveRefusal::kUnmoved);
        EXPECT_EQ(list.names(), (std::set<std::string>{"Bob", "Eve", "Zoe"}));
        ExpectOwnGameIn(list, "Eve", dir + "/1.removed");
        ExpectOwnGameIn(list, "Bob", dir + "/1");
    }
    UserList again(dir);
    EXPECT_EQ(again.names(), (std::set<std::string>{"Bob", "Eve", "Zoe"}));
    ExpectOwnGameIn(again, "Eve", dir + "/1.removed");
    ASSERT_TRUE(again.remove_user("Eve"));
    EXPECT_FALSE(platform::FileExists(dir + "/1.removed"));
    ASSERT_TRUE(again.remove_user("Bob"));
    EXPECT_EQ(UserList(dir).names(), (std::set<std::string>{"Zoe"}));
}

// A plain file left under the name a removal sets the folder aside as is no one's: it goes, and
// the removal goes on.
TEST(UserListFaults, APlainFileInTheWayOfTheSetAsideIsNoObstacle) {
    const std::string dir = MakeTempDir();
    FaultPlayerIn(dir + "/1", "Bob");
    WriteFileBytes(dir + "/1.removed", "");
    WriteFileBytes(dir + "/users.id", FaultList({{"Bob", dir + "/1"}}, 2));
    UserList list(dir);
    ASSERT_TRUE(list.remove_user("Bob")) << "refusal " << static_cast<int>(list.remove_refusal());
    EXPECT_FALSE(platform::FileExists(dir + "/1"));
    EXPECT_FALSE(platform::FileExists(dir + "/1.removed"));
    EXPECT_TRUE(UserList(dir).names().empty());
}

// A removed player's folder whose profile does not read goes with it when the list set aside
// names it the player's: a start over that older list never lists the player again.
TEST(UserListFaults, ARemovedPlayerNeverComesBackFromTheListSetAside) {
    const std::string dir = MakeTempDir();
    FaultPlayerIn(dir + "/0", "Zoe");
    FaultPlayerIn(dir + "/1", "Eve");
    FaultPlayerIn(dir + "/2", "Eve");
    CutProfileIn(dir + "/2");
    WriteFileBytes(dir + "/users.id",
                   FaultList({{"Zoe", dir + "/0"}, {"Eve", dir + "/1"}, {"Eve", dir + "/2"}}));
    EXPECT_EQ(UserList(dir).names(), (std::set<std::string>{"Eve", "Zoe"}));
    ASSERT_TRUE(platform::FileExists(dir + "/users.id.bad")) << "the first start set no list aside";
    {
        UserList list(dir);
        ASSERT_TRUE(list.set_last_user("Eve"));
        ASSERT_TRUE(list.remove_user("Eve"));
    }
    ASSERT_TRUE(platform::DeleteFile(dir + "/users.id"));
    UserList lost(dir);
    EXPECT_EQ(lost.names(), (std::set<std::string>{"Zoe"}));
    EXPECT_EQ(lost.load_user("Eve"), nullptr);
    ExpectOwnGameIn(lost, "Zoe", dir + "/0");
}

// Removing a name the list does not hold is refused, and the list is not written.
TEST(UserListFaults, RemovingANameNotListedSaysNoAndWritesNothing) {
    const std::string dir = MakeTempDir();
    FaultPlayerIn(dir + "/0", "Zoe");
    // A short path for her folder: a list written again names it otherwise.
    const std::string ids = FaultList({{"Zoe", "P/0"}});
    WriteFileBytes(dir + "/users.id", ids);
    UserList list(dir);
    EXPECT_FALSE(list.remove_user("Eve"));
    EXPECT_EQ(list.remove_refusal(), UserList::RemoveRefusal::kUnlisted);
    EXPECT_TRUE(ReadFileBytes(dir + "/users.id") == ids) << "the list was written";
    EXPECT_FALSE(platform::FileExists(dir + "/users.id.bad"));
    ExpectOwnGameIn(list, "Zoe", dir + "/0");
}

}  // namespace
