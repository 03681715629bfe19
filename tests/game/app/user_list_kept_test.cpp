// The player list keeps each player's folder where its entry reaches it: a folder is renamed only
// where an entry read after a kill still reaches it, a link is never broken, a folder spelled with
// leading zeros or set aside stays its player's under that name, a removal cut short leaves the
// player whole, and a folder whose profile does not read is the player's whose entry names it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/app/CommitCut.h"
#include "game/app/ProfileFolders.h"
#include "game/app/User.h"
#include "game/app/UserList.h"
#include "platform/system/file.h"
#include "player_folders.h"
#include "support/test_env.h"

namespace {

using namespace zelvo::kandrel;
using kandrel::test::MakeTempDir;
using kandrel::test::ReadFileBytes;
using kandrel::test::WriteFileBytes;

using Entries = std::vector<std::pair<std::string, std::string>>;

// users.id naming each entry's folder, a child of dir.
std::string KeptList(const std::string& dir, const Entries& entries, int32_t next = 10) {
    Entries paths;
    for (const auto& [name, child] : entries) paths.emplace_back(name, dir + "/" + child);
    return kandrel::test::PlayerListBytes(paths, next);
}

void KeptPlayerIn(const std::string& folder, const std::string& name) {
    kandrel::test::PlayerFolderIn(folder, name);
}

void CutKeptProfile(const std::string& folder) { kandrel::test::CutProfileIn(folder); }

void KeptLink(const std::string& target, const std::string& link) {
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0) << link;
}

std::string KeptBytes(const std::string& path) {
    return platform::FileExists(path) ? ReadFileBytes(path) : "(missing)";
}

bool OneFolder(const std::string& a, const std::string& b) {
    platform::FileIdentity first, second;
    return platform::GetFileIdentity(a, first) && platform::GetFileIdentity(b, second) && first == second;
}

// The player loads from the very folder given (by identity, whatever it is named now), with its
// saved game there, and saves there; with its own profile unless that was cut.
void ExpectKeepsItsFolder(UserList& list, const std::string& name, const platform::FileIdentity& folder,
                          bool profile_reads = true) {
    const auto user = list.load_user(name);
    ASSERT_TRUE(user) << name;
    platform::FileIdentity loaded;
    ASSERT_TRUE(platform::GetFileIdentity(user->folder(), loaded)) << name << " at " << user->folder();
    EXPECT_TRUE(loaded == folder) << name << " is given " << user->folder() << ", not its own folder";
    if (profile_reads) {
        EXPECT_TRUE(user->has_item(name + "'s item")) << name << " lost its profile";
    }
    EXPECT_EQ(KeptBytes(user->folder() + "/adventure.game"), name + "'s game");
    EXPECT_TRUE(list.save_user(*user)) << name << " cannot save in " << user->folder();
    EXPECT_EQ(ProfileFolders::read_profile_name(user->folder()), name);
}

platform::FileIdentity IdentityOf(const std::string& path) {
    platform::FileIdentity identity;
    EXPECT_TRUE(platform::GetFileIdentity(path, identity)) << path;
    return identity;
}

// A start killed once its renames are done, before its list is written: the list read before is
// put back over the one written, with nothing else changed.
void UndoListWrite(const std::string& dir, const std::string& ids) {
    WriteFileBytes(dir + "/users.id", ids);
    platform::DeleteFile(dir + "/users.id.bad");
}

// Eve's folder was set aside by a removal cut short while Bob took its number. A start leaves it
// where her entry reaches it: a rename to a fresh number, killed before the list naming it is
// written, would leave her game in a folder no entry reaches.
TEST(UserListKept, ASetAsideFolderWhoseNumberIsTakenStaysWhereItsEntryReachesIt) {
    const std::string dir = MakeTempDir();
    KeptPlayerIn(dir + "/0", "Zoe");
    KeptPlayerIn(dir + "/1", "Bob");
    KeptPlayerIn(dir + "/1.removed", "Eve");
    CutKeptProfile(dir + "/1.removed");
    const platform::FileIdentity eves = IdentityOf(dir + "/1.removed");
    const std::string ids = KeptList(dir, {{"Zoe", "0"}, {"Bob", "1"}, {"Eve", "1.removed"}}, 2);
    WriteFileBytes(dir + "/users.id", ids);
    {
        UserList list(dir);
        EXPECT_EQ(list.names(), (std::set<std::string>{"Bob", "Eve", "Zoe"}));
    }
    UndoListWrite(dir, ids);
    UserList list(dir);
    ExpectKeepsItsFolder(list, "Eve", eves, false);
    ExpectKeepsItsFolder(list, "Bob", IdentityOf(dir + "/1"));
    UserList again(dir);
    ExpectKeepsItsFolder(again, "Eve", eves, false);
}

// A link to a folder spelled with leading zeros keeps leading there: neither is renamed, and the
// player saves through the link its entry names.
TEST(UserListKept, ALinkIsNeverBrokenByARename) {
    for (const char* link : {"02", "2.removed"}) {
        for (const bool profile_reads : {true, false}) {
            SCOPED_TRACE(std::string("Eve at ") + link + (profile_reads ? "" : ", her profile cut"));
            const std::string dir = MakeTempDir();
            KeptPlayerIn(dir + "/0", "Zoe");
            KeptPlayerIn(dir + "/05", "Eve");
            if (!profile_reads) CutKeptProfile(dir + "/05");
            KeptLink("05", dir + "/" + link);
            const platform::FileIdentity eves = IdentityOf(dir + "/05");
            WriteFileBytes(dir + "/users.id", KeptList(dir, {{"Zoe", "0"}, {"Eve", link}}));
            for (int start = 0; start < 2; ++start) {
                SCOPED_TRACE(start == 0 ? "the first start" : "the next start");
                UserList list(dir);
                EXPECT_TRUE(platform::IsDirectory(dir + "/05")) << "05 was renamed away from the link to it";
                ExpectKeepsItsFolder(list, "Eve", eves, profile_reads);
                ExpectKeepsItsFolder(list, "Zoe", IdentityOf(dir + "/0"));
            }
        }
    }
}

// A set-aside folder a link leads to by that name stays under it: put back, it would leave the
// link leading nowhere.
TEST(UserListKept, ASetAsideFolderALinkLeadsToStaysUnderThatName) {
    const std::string dir = MakeTempDir();
    KeptPlayerIn(dir + "/2.removed", "Ann");
    CutKeptProfile(dir + "/2.removed");
    KeptLink(dir + "/2.removed", dir + "/0");
    const platform::FileIdentity anns = IdentityOf(dir + "/2.removed");
    WriteFileBytes(dir + "/users.id", KeptList(dir, {{"Ann", "0"}}));
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start == 0 ? "the first start" : "the next start");
        UserList list(dir);
        ExpectKeepsItsFolder(list, "Ann", anns, false);
    }
}

// A folder spelled with leading zeros whose number is held in another way is still its player's,
// under the spelling its entry gives; so is one beside a link whose missing target takes its
// number.
TEST(UserListKept, AFolderWithLeadingZerosKeepsItsPlayerWhereItsNumberIsHeld) {
    enum class Held { kPlayer, kUnlisted, kFile, kStray, kTwoSpellings, kMissingLinkTarget };
    const struct {
        const char* trace;
        Held held;
    } cases[] = {{"7 is Bob's", Held::kPlayer},
                 {"7 is an unlisted folder", Held::kUnlisted},
                 {"7 is a plain file", Held::kFile},
                 {"an empty stray 07", Held::kStray},
                 {"Dan at 07", Held::kTwoSpellings},
                 {"a link 01 to a missing 4 beside Eve's 04", Held::kMissingLinkTarget}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trace);
        const std::string dir = MakeTempDir();
        std::vector<std::pair<std::string, std::string>> players = {{"Ann", "007"}};
        Entries entries = {{"Ann", "007"}};
        switch (c.held) {
            case Held::kPlayer:
                players.emplace_back("Bob", "7");
                entries.emplace_back("Bob", "7");
                break;
            case Held::kUnlisted: KeptPlayerIn(dir + "/7", "Kim"); break;
            case Held::kFile: WriteFileBytes(dir + "/7", "a file"); break;
            case Held::kStray: platform::CreateDirectories(dir + "/07"); break;
            case Held::kTwoSpellings:
                players.emplace_back("Dan", "07");
                entries.emplace_back("Dan", "07");
                break;
            case Held::kMissingLinkTarget:
                players = {{"Eve", "04"}};
                entries = {{"Eve", "04"}, {"Kim", "01"}};
                KeptLink("4", dir + "/01");
                break;
        }
        for (const auto& [name, child] : players) KeptPlayerIn(dir + "/" + child, name);
        std::vector<std::pair<std::string, platform::FileIdentity>> folders;
        for (const auto& [name, child] : players) folders.emplace_back(name, IdentityOf(dir + "/" + child));
        WriteFileBytes(dir + "/users.id", KeptList(dir, entries));
        for (int start = 0; start < 2; ++start) {
            SCOPED_TRACE(start == 0 ? "the first start" : "the next start");
            UserList list(dir);
            for (const auto& [name, folder] : folders) ExpectKeepsItsFolder(list, name, folder);
        }
        if (c.held == Held::kFile) {
            EXPECT_EQ(KeptBytes(dir + "/7"), "a file");
        }
    }
}

// A removal cut before its list is written leaves the player whole: listed, with every folder and
// file, wherever the cut fell among its set-asides.
TEST(UserListKept, ARemovalCutBeforeTheListIsWrittenLeavesThePlayerWhole) {
    {
        SCOPED_TRACE("a folder the list set aside gives the player, set aside with its own");
        const std::string dir = MakeTempDir();
        KeptPlayerIn(dir + "/0", "Zoe");
        KeptPlayerIn(dir + "/1", "Eve");
        KeptPlayerIn(dir + "/2", "Eve");
        CutKeptProfile(dir + "/2");
        WriteFileBytes(dir + "/users.id", KeptList(dir, {{"Zoe", "0"}, {"Eve", "1"}}));
        WriteFileBytes(dir + "/users.id.bad", KeptList(dir, {{"Zoe", "0"}, {"Eve", "1"}, {"Eve", "2"}}));
        const platform::FileIdentity eves = IdentityOf(dir + "/1");
        const platform::FileIdentity extra = IdentityOf(dir + "/2");
        ASSERT_TRUE(platform::RenameFile(dir + "/1", dir + "/1.removed"));
        ASSERT_TRUE(platform::RenameFile(dir + "/2", dir + "/2.removed"));
        UserList list(dir);
        EXPECT_EQ(list.names(), (std::set<std::string>{"Eve", "Zoe"}));
        ExpectKeepsItsFolder(list, "Eve", eves);
        platform::FileIdentity other;
        EXPECT_TRUE(platform::GetFileIdentity(dir + "/2", other) && other == extra)
            << "her other folder is gone";
        EXPECT_EQ(KeptBytes(dir + "/2/adventure.game"), "Eve's game");
        // Whole again: her removal takes both.
        ASSERT_TRUE(list.remove_user("Eve"));
        EXPECT_FALSE(platform::FileExists(dir + "/1"));
        EXPECT_FALSE(platform::FileExists(dir + "/2"));
        EXPECT_EQ(UserList(dir).names(), std::set<std::string>{"Zoe"});
    }
    for (const bool link_first : {false, true}) {
        SCOPED_TRACE(link_first ? "her link set aside, not yet her folder"
                                : "her folder set aside, not yet her link to it");
        const std::string dir = MakeTempDir();
        KeptPlayerIn(dir + "/0", "Zoe");
        KeptPlayerIn(dir + "/1", "Eve");
        CutKeptProfile(dir + "/1");
        KeptLink("1", dir + "/3");
        const platform::FileIdentity eves = IdentityOf(dir + "/1");
        WriteFileBytes(dir + "/users.id", KeptList(dir, {{"Zoe", "0"}, {"Eve", "3"}}));
        const std::string set_aside = link_first ? "3" : "1";
        ASSERT_TRUE(platform::RenameFile(dir + "/" + set_aside, dir + "/" + set_aside + ".removed"));
        for (int start = 0; start < 2; ++start) {
            SCOPED_TRACE(start == 0 ? "the first start" : "the next start");
            UserList list(dir);
            EXPECT_EQ(list.names(), (std::set<std::string>{"Eve", "Zoe"}));
            ExpectKeepsItsFolder(list, "Eve", eves, false);
        }
    }
}

// A folder whose profile does not read is the player's whose entry names it by its own name,
// whatever the list's order; a player reaching it only through a link gets a folder of its own,
// and nothing is written into the other's folder for it.
TEST(UserListKept, AFolderWhoseProfileIsCutIsThePlayersNamingIt) {
    for (const char* link : {"2", "4.removed"}) {
        SCOPED_TRACE(std::string("Eve at a link ") + link + " to Bob's 1, listed first");
        const std::string dir = MakeTempDir();
        KeptPlayerIn(dir + "/0", "Zoe");
        KeptPlayerIn(dir + "/1", "Bob");
        CutKeptProfile(dir + "/1");
        const std::string bobs_profile = ReadFileBytes(dir + "/1/user.dat");
        KeptLink("1", dir + "/" + link);
        WriteFileBytes(dir + "/users.id", KeptList(dir, {{"Eve", link}, {"Zoe", "0"}, {"Bob", "1"}}));
        UserList list(dir);
        EXPECT_EQ(list.names(), (std::set<std::string>{"Bob", "Eve", "Zoe"}));
        const auto eve = list.load_user("Eve");
        ASSERT_TRUE(eve);
        EXPECT_FALSE(OneFolder(eve->folder(), dir + "/1")) << "Eve is given Bob's folder";
        EXPECT_TRUE(list.save_user(*eve));
        EXPECT_EQ(KeptBytes(dir + "/1/user.dat"), bobs_profile)
            << "Eve's profile was written in Bob's folder";
        EXPECT_FALSE(platform::FileExists(dir + "/1/user.dat.bad"));
        ExpectKeepsItsFolder(list, "Bob", IdentityOf(dir + "/1"), false);
        UserList again(dir);
        ExpectKeepsItsFolder(again, "Bob", IdentityOf(dir + "/1"), false);
        const auto eve_again = again.load_user("Eve");
        ASSERT_TRUE(eve_again);
        EXPECT_FALSE(OneFolder(eve_again->folder(), dir + "/1"));
    }
}

// Zoe's earlier folder, set aside by a removal cut short, is named for her only by the list set
// aside: a start keeps it while she is listed, and its rewrite of the list sets aside a list that
// still names it there, so no later start finishes it.
TEST(UserListKept, ASetAsideFolderKeptForAListedPlayerOutlivesTheListsRewrite) {
    const std::string dir = MakeTempDir();
    KeptPlayerIn(dir + "/3", "Zoe");
    KeptPlayerIn(dir + "/2", "Ann");
    KeptPlayerIn(dir + "/2.removed", "Zoe");
    CutKeptProfile(dir + "/2.removed");
    const std::string zoes_game = ReadFileBytes(dir + "/2.removed/adventure.game");
    WriteFileBytes(dir + "/users.id.bad", KeptList(dir, {{"Zoe", "2.removed"}}));
    // Ann named twice: the start writes the list again.
    WriteFileBytes(dir + "/users.id", KeptList(dir, {{"Zoe", "3"}, {"Ann", "2"}, {"Ann", "2"}}));
    for (int start = 1; start <= 3; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        UserList list(dir);
        EXPECT_EQ(list.names(), (std::set<std::string>{"Ann", "Zoe"}));
        EXPECT_EQ(KeptBytes(dir + "/2.removed/adventure.game"), zoes_game);
        ExpectKeepsItsFolder(list, "Zoe", IdentityOf(dir + "/3"));
    }
}

// A set-aside folder kept because the list read names it for its player, beside a list set aside
// that still tells of another folder: the start sets both lists aside in two writes, and a start
// cut after either keeps the folder as the whole start does.
TEST(UserListKept, AFolderTheListReadKeepsOutlivesAStartCutBetweenItsWrites) {
    struct Lifted {
        ~Lifted() { CommitCut::limit(std::nullopt); }
    } lifted;
    const auto make = [](const std::string& dir) {
        KeptPlayerIn(dir + "/2", "Ann");
        KeptPlayerIn(dir + "/2.removed", "Ann");
        CutKeptProfile(dir + "/2.removed");
        KeptPlayerIn(dir + "/3", "Zoe");
        CutKeptProfile(dir + "/3");
        WriteFileBytes(dir + "/users.id.bad", KeptList(dir, {{"Zoe", "3"}}));
        WriteFileBytes(dir + "/users.id", KeptList(dir, {{"Ann", "2"}, {"Ann", "2.removed"}}));
    };
    const std::string whole = MakeTempDir();
    make(whole);
    CommitCut::limit(std::nullopt);
    { const UserList list(whole); }
    const int steps = CommitCut::steps_run();
    ASSERT_EQ(KeptBytes(whole + "/2.removed/adventure.game"), "Ann's game");
    for (int cut = 0; cut < steps; ++cut) {
        SCOPED_TRACE("cut after " + std::to_string(cut) + " of " + std::to_string(steps) + " steps");
        const std::string dir = MakeTempDir();
        make(dir);
        CommitCut::limit(cut);
        { const UserList list(dir); }
        CommitCut::limit(std::nullopt);
        for (int start = 0; start < 2; ++start) {
            UserList list(dir);
            EXPECT_EQ(KeptBytes(dir + "/2.removed/adventure.game"), "Ann's game");
            EXPECT_EQ(KeptBytes(dir + "/3/adventure.game"), "Zoe's game");
            ExpectKeepsItsFolder(list, "Ann", IdentityOf(dir + "/2"));
        }
    }
}

// Bob's earlier folder, set aside with its profile cut, is reached only through a link the list set
// aside names for him: while he is listed, no start finishes it with his game.
TEST(UserListKept, ASetAsideFolderTheListSetAsideReachesThroughALinkForAListedPlayerStays) {
    const std::string dir = MakeTempDir();
    KeptPlayerIn(dir + "/4", "Bob");
    KeptPlayerIn(dir + "/2.removed", "Bob");
    CutKeptProfile(dir + "/2.removed");
    KeptLink("2.removed", dir + "/3");
    WriteFileBytes(dir + "/users.id.bad", KeptList(dir, {{"Bob", "3"}}));
    WriteFileBytes(dir + "/users.id", KeptList(dir, {{"Bob", "4"}, {"Bob", "4"}}));
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        UserList list(dir);
        EXPECT_EQ(KeptBytes(dir + "/2.removed/adventure.game"), "Bob's game");
        ExpectKeepsItsFolder(list, "Bob", IdentityOf(dir + "/4"));
    }
}

// What the profiles folder holds, by name: a link and where it leads, or a folder or a file.
std::set<std::string> KeptChildren(const std::string& dir) {
    std::vector<platform::DirEntry> children;
    platform::ListDirectory(dir, children);
    std::set<std::string> names;
    for (const platform::DirEntry& child : children) {
        const std::string path = dir + "/" + child.name;
        names.insert(child.name + (child.isSymlink ? " -> " + platform::LinkTarget(path) : ""));
    }
    return names;
}

// Ann's folder outside is reached by two links set aside, one of them only through a third link
// that her entry names. Once the list names her at the other, the start puts both back, and a
// second start finds nothing to do.
TEST(UserListKept, ALinkOutSetAsideThatOnlyAnotherLinkReachesGoesBackOnceTheListNamesItsPlayerElsewhere) {
    const std::string root = MakeTempDir();
    const std::string dir = root + "/profiles";
    platform::CreateDirectories(dir);
    KeptPlayerIn(root + "/outside/0", "Ann");
    KeptLink(root + "/outside/0", dir + "/0.removed");
    KeptLink("../outside/0", dir + "/2147483647.removed");
    KeptLink("2147483647.removed", dir + "/5");
    WriteFileBytes(dir + "/users.id", KeptList(dir, {{"Ann", "5.removed"}, {"Ann", "0"}}));
    {
        UserList list(dir);
        ExpectKeepsItsFolder(list, "Ann", IdentityOf(root + "/outside/0"));
    }
    const std::set<std::string> after_one = KeptChildren(dir);
    UserList again(dir);
    EXPECT_EQ(KeptChildren(dir), after_one) << "a second start changes the profiles folder";
    ExpectKeepsItsFolder(again, "Ann", IdentityOf(root + "/outside/0"));
}

}  // namespace
