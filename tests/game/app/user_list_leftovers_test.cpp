// The player list at a start over folders it does not describe plainly: entries without a name,
// a player's folders left behind, links between numbered folders, folders set aside for removal
// and numbers spelled with leading zeros.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/app/User.h"
#include "game/app/UserList.h"
#include "platform/system/file.h"
#include "stored_bytes.h"
#include "support/test_env.h"

namespace {

using namespace zelvo::kandrel;
using kandrel::test::MakeTempDir;
using kandrel::test::ReadFileBytes;
using kandrel::test::WriteFileBytes;

const std::string& kLeftoverHeader = kandrel::test::kStreamHeader;

std::string LeftoverWord(int32_t value) { return kandrel::test::Word(value); }
std::string LeftoverStr(const std::string& text) { return kandrel::test::Str(text); }

// users.id naming each entry's folder (a path) and the folder's user.dat.
std::string LeftoverList(const std::vector<std::pair<std::string, std::string>>& entries,
                         int32_t next_number = 10) {
    std::string bytes =
        kLeftoverHeader + LeftoverWord(next_number) + LeftoverWord(static_cast<int32_t>(entries.size()));
    for (const auto& [name, folder] : entries)
        bytes += LeftoverStr(name) + LeftoverStr(folder) + LeftoverStr(folder + "/user.dat");
    return bytes;
}

// A profile naming the player, with one item, and a saved game, in the folder.
void LeftoverPlayerIn(const std::string& folder, const std::string& name) {
    platform::CreateDirectories(folder);
    WriteFileBytes(folder + "/user.dat", kLeftoverHeader + LeftoverWord(0) + LeftoverStr(name) +
                                             LeftoverStr(folder) + std::string(1, '\1') + LeftoverWord(1) +
                                             LeftoverStr(name + "'s item") + LeftoverWord(0));
    WriteFileBytes(folder + "/adventure.game", name + "'s game");
}

// A file's bytes, or a word that fails the comparison when it is not there.
std::string LeftoverBytes(const std::string& path) {
    return platform::FileExists(path) ? ReadFileBytes(path) : "(missing)";
}

// Cuts the list's last bytes: the next start repairs it from the folders.
void DamageLeftoverList(const std::string& dir) {
    const std::string ids = ReadFileBytes(dir + "/users.id");
    WriteFileBytes(dir + "/users.id", ids.substr(0, ids.size() - 2));
}

// The player loads from the folder with its own profile and saved game there.
void ExpectLoadsWithItsGame(UserList& list, const std::string& name, const std::string& folder) {
    const auto user = list.load_user(name);
    ASSERT_TRUE(user) << name;
    EXPECT_EQ(user->folder(), folder) << name;
    EXPECT_TRUE(user->has_item(name + "'s item")) << name << "'s profile was not read";
    EXPECT_EQ(LeftoverBytes(folder + "/adventure.game"), name + "'s game");
}

// The game makes no player without a name: an entry without one names no player, takes no folder
// and is dropped from the list, which is written again with the old one kept.
TEST(UserListLeftovers, AnEntryWithoutANameIsDropped) {
    enum class Folder1 { kBobsCutProfile, kPlainFile };
    for (const Folder1 folder1 : {Folder1::kBobsCutProfile, Folder1::kPlainFile}) {
        SCOPED_TRACE(folder1 == Folder1::kPlainFile ? "a plain file holds 1" : "Bob's profile cut");
        const std::string dir = MakeTempDir();
        LeftoverPlayerIn(dir + "/0", "Zoe");
        std::vector<std::pair<std::string, std::string>> entries = {{"Zoe", dir + "/0"}};
        if (folder1 == Folder1::kBobsCutProfile) {
            LeftoverPlayerIn(dir + "/1", "Bob");
            const std::string profile = ReadFileBytes(dir + "/1/user.dat");
            WriteFileBytes(dir + "/1/user.dat", profile.substr(0, profile.size() - 3));
            entries.emplace_back("Bob", dir + "/1");
        } else {
            WriteFileBytes(dir + "/1", "a file");
        }
        entries.emplace_back("", dir + "/1");
        const std::string ids = LeftoverList(entries);
        WriteFileBytes(dir + "/users.id", ids);

        UserList list(dir);
        const std::set<std::string> names = folder1 == Folder1::kPlainFile
                                                ? std::set<std::string>{"Zoe"}
                                                : std::set<std::string>{"Bob", "Zoe"};
        EXPECT_EQ(list.names(), names);
        EXPECT_EQ(list.entries().size(), names.size());
        EXPECT_EQ(LeftoverBytes(dir + "/users.id.bad"), ids) << "the list was not written again";
        EXPECT_EQ(UserList(dir).entries().size(), names.size());
        if (folder1 == Folder1::kBobsCutProfile) {
            const auto bob = list.load_user("Bob");
            ASSERT_TRUE(bob);
            EXPECT_EQ(bob->folder(), dir + "/1");
            EXPECT_EQ(LeftoverBytes(dir + "/1/adventure.game"), "Bob's game");
        } else {
            EXPECT_EQ(LeftoverBytes(dir + "/1"), "a file");
        }
        ExpectLoadsWithItsGame(list, "Zoe", dir + "/0");
    }
}

// A player named twice has two folders whose profiles name it. Its removal takes both, whether
// the list naming both was read at this start or at an earlier one, so no later repair of the list
// finds the player again; a kill before the list is written leaves the player whole.
TEST(UserListLeftovers, ARemovalTakesEveryFolderWhoseProfileNamesThePlayer) {
    const auto made = [](const std::string& dir) {
        LeftoverPlayerIn(dir + "/0", "Zoe");
        LeftoverPlayerIn(dir + "/1", "Eve");
        LeftoverPlayerIn(dir + "/2", "Eve");
        LeftoverPlayerIn(dir + "/3", "Kim");
        WriteFileBytes(dir + "/users.id",
                       LeftoverList({{"Zoe", dir + "/0"}, {"Eve", dir + "/1"}, {"Eve", dir + "/2"}}));
    };
    for (const bool at_a_later_start : {false, true}) {
        SCOPED_TRACE(at_a_later_start ? "removed at a later start" : "removed at the start that read both");
        const std::string dir = MakeTempDir();
        made(dir);
        if (at_a_later_start) {
            EXPECT_EQ(UserList(dir).entries().size(), 3u) << "Zoe, Eve and Kim";
        }
        UserList list(dir);
        ASSERT_TRUE(list.remove_user("Eve"));
        EXPECT_FALSE(platform::FileExists(dir + "/1"));
        EXPECT_FALSE(platform::FileExists(dir + "/2"));
        EXPECT_FALSE(platform::FileExists(dir + "/2.removed"));
        DamageLeftoverList(dir);
        UserList repaired(dir);
        EXPECT_EQ(repaired.names(), (std::set<std::string>{"Kim", "Zoe"})) << "Eve is listed again";
        ExpectLoadsWithItsGame(repaired, "Zoe", dir + "/0");
        ExpectLoadsWithItsGame(repaired, "Kim", dir + "/3");
    }
    {
        SCOPED_TRACE("killed once both folders are set aside, before the list is written");
        const std::string dir = MakeTempDir();
        made(dir);
        EXPECT_EQ(UserList(dir).entries().size(), 3u) << "the list naming Eve once is written";
        ASSERT_TRUE(platform::RenameFile(dir + "/1", dir + "/1.removed"));
        ASSERT_TRUE(platform::RenameFile(dir + "/2", dir + "/2.removed"));
        UserList list(dir);
        EXPECT_EQ(list.names(), (std::set<std::string>{"Eve", "Kim", "Zoe"}));
        ExpectLoadsWithItsGame(list, "Eve", dir + "/1");
        EXPECT_EQ(LeftoverBytes(dir + "/2/adventure.game"), "Eve's game") << "her second folder is back";
    }
    {
        SCOPED_TRACE("her second folder cannot be set aside");
        const std::string dir = MakeTempDir();
        made(dir);
        UserList list(dir);
        // A folder held locked is not moved.
        const int held = ::open((dir + "/2").c_str(), O_RDONLY | O_DIRECTORY);
        ASSERT_GE(held, 0);
        ASSERT_EQ(::flock(held, LOCK_EX), 0);
        EXPECT_FALSE(list.remove_user("Eve"));
        ::close(held);
        EXPECT_EQ(list.names(), (std::set<std::string>{"Eve", "Kim", "Zoe"}));
        EXPECT_FALSE(platform::FileExists(dir + "/1.removed"));
        ExpectLoadsWithItsGame(list, "Eve", dir + "/1");
        EXPECT_EQ(LeftoverBytes(dir + "/2/adventure.game"), "Eve's game");
        EXPECT_EQ(UserList(dir).names(), list.names());
    }
}

// A numbered folder that is a link to another is that folder: one player owns it by the
// list's rule, the other gets a fresh folder and never writes the first one's profile.
TEST(UserListLeftovers, ALinkToAnotherNumberedFolderIsThatFolder) {
    enum class Owner { kZoeFirst, kZoeAfterEve, kZoeFirstProfileCut, kKimUnlisted };
    struct Case {
        const char* trace;
        Owner owner;
        bool relative_link;
    } cases[] = {{"Zoe, then Eve at the link", Owner::kZoeFirst, false},
                 {"Eve at the link, then Zoe", Owner::kZoeAfterEve, true},
                 {"Zoe, whose profile is cut, then Eve at the link", Owner::kZoeFirstProfileCut, false},
                 {"Eve at the link to Kim's unlisted folder", Owner::kKimUnlisted, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trace);
        const std::string dir = MakeTempDir();
        const std::string owner = c.owner == Owner::kKimUnlisted ? "Kim" : "Zoe";
        LeftoverPlayerIn(dir + "/0", owner);
        const bool cut = c.owner == Owner::kZoeFirstProfileCut;
        if (cut) WriteFileBytes(dir + "/0/user.dat", "damaged");
        ASSERT_EQ(::symlink(c.relative_link ? "0" : (dir + "/0").c_str(), (dir + "/2").c_str()), 0);
        std::vector<std::pair<std::string, std::string>> entries = {{"Eve", dir + "/2"}};
        if (c.owner != Owner::kKimUnlisted)
            entries.insert(c.owner == Owner::kZoeAfterEve ? entries.end() : entries.begin(),
                           {"Zoe", dir + "/0"});
        WriteFileBytes(dir + "/users.id", LeftoverList(entries));

        UserList list(dir);
        EXPECT_EQ(list.names(), (std::set<std::string>{"Eve", owner}));
        const auto eve = list.load_user("Eve");
        ASSERT_TRUE(eve);
        EXPECT_NE(eve->folder(), dir + "/0");
        EXPECT_NE(eve->folder(), dir + "/2");
        EXPECT_FALSE(eve->has_item(owner + "'s item")) << "Eve continues " << owner << "'s game";
        ASSERT_TRUE(list.save_user(*eve));
        const auto first = list.load_user(owner);
        ASSERT_TRUE(first);
        EXPECT_EQ(first->folder(), dir + "/0");
        EXPECT_EQ(first->has_item(owner + "'s item"), !cut);
        EXPECT_EQ(LeftoverBytes(dir + "/0/adventure.game"), owner + "'s game");
        ASSERT_TRUE(list.save_user(*first));
        UserList again(dir);
        const auto eve_again = again.load_user("Eve");
        ASSERT_TRUE(eve_again);
        EXPECT_EQ(eve_again->folder(), eve->folder());
        const auto first_again = again.load_user(owner);
        ASSERT_TRUE(first_again);
        EXPECT_EQ(first_again->folder(), dir + "/0");
    }
}

// A link to a number no folder holds yet is that folder: the start makes it for the player the
// link is, so its saves go through the link, and the number is neither another player's folder
// nor a new player's.
TEST(UserListLeftovers, ALinkToANumberNotMadeYetKeepsThatNumber) {
    const std::string dir = MakeTempDir();
    ASSERT_EQ(::symlink("3", (dir + "/2").c_str()), 0);
    // New folders are looked for from the list's next number: 3.
    WriteFileBytes(dir + "/users.id", LeftoverList({{"Eve", dir + "/2"}, {"Bob", dir + "/3"}}, 3));
    UserList list(dir);
    const auto bob = list.load_user("Bob");
    ASSERT_TRUE(bob);
    EXPECT_NE(bob->folder(), dir + "/3") << "Bob's folder is where Eve's link points";
    EXPECT_NE(bob->folder(), dir + "/2");
    const auto ann = list.create_user("Ann");
    ASSERT_TRUE(ann);
    EXPECT_NE(ann->folder(), dir + "/3") << "Ann's folder is where Eve's link points";
    EXPECT_TRUE(platform::IsDirectory(dir + "/3")) << "Eve's link leads nowhere";
}

// An entry can name a folder set aside for removal: the removal is not finished while an entry
// names that folder. One whose profile names the player comes back as its folder.
TEST(UserListLeftovers, AFolderSetAsideThatAnEntryNamesIsKept) {
    for (const bool profile_reads : {true, false}) {
        SCOPED_TRACE(profile_reads ? "Ann's profile reads" : "Ann's profile is damaged");
        const std::string dir = MakeTempDir();
        LeftoverPlayerIn(dir + "/0", "Zoe");
        LeftoverPlayerIn(dir + "/3.removed", "Ann");
        if (!profile_reads) WriteFileBytes(dir + "/3.removed/user.dat", "damaged");
        WriteFileBytes(dir + "/users.id", LeftoverList({{"Zoe", dir + "/0"}, {"Ann", dir + "/3.removed"}}));

        UserList list(dir);
        EXPECT_EQ(list.names(), (std::set<std::string>{"Ann", "Zoe"}));
        const std::string games[] = {dir + "/3/adventure.game", dir + "/3.removed/adventure.game"};
        EXPECT_TRUE(platform::FileExists(games[0]) || platform::FileExists(games[1]))
            << "Ann's game was deleted";
        if (profile_reads) {
            ExpectLoadsWithItsGame(list, "Ann", dir + "/3");
            UserList again(dir);
            ExpectLoadsWithItsGame(again, "Ann", dir + "/3");
        }
        ExpectLoadsWithItsGame(list, "Zoe", dir + "/0");
    }
}

// The game writes a folder number without leading zeros. A player listed in a folder spelled
// with them keeps it and the files in it under the spelling its entry gives, whatever else holds
// that number; its removal takes it.
TEST(UserListLeftovers, AFolderSpelledWithLeadingZerosStaysItsPlayers) {
    {
        SCOPED_TRACE("Ann alone at 007");
        const std::string dir = MakeTempDir();
        LeftoverPlayerIn(dir + "/007", "Ann");
        WriteFileBytes(dir + "/users.id", LeftoverList({{"Ann", dir + "/007"}}));
        UserList list(dir);
        ExpectLoadsWithItsGame(list, "Ann", dir + "/007");
        EXPECT_FALSE(platform::FileExists(dir + "/007/user.dat.bad")) << "her profile was recreated";
        UserList again(dir);
        ExpectLoadsWithItsGame(again, "Ann", dir + "/007");
        ASSERT_TRUE(again.remove_user("Ann"));
        EXPECT_FALSE(platform::FileExists(dir + "/007"));
        EXPECT_FALSE(platform::FileExists(dir + "/007.removed"));
    }
    {
        SCOPED_TRACE("renamed by an earlier version, then killed before the list was written");
        const std::string dir = MakeTempDir();
        LeftoverPlayerIn(dir + "/7", "Ann");
        WriteFileBytes(dir + "/users.id", LeftoverList({{"Ann", dir + "/007"}}));
        UserList list(dir);
        ExpectLoadsWithItsGame(list, "Ann", dir + "/7");
    }
    {
        SCOPED_TRACE("Bob holds 7");
        const std::string dir = MakeTempDir();
        LeftoverPlayerIn(dir + "/007", "Ann");
        LeftoverPlayerIn(dir + "/7", "Bob");
        WriteFileBytes(dir + "/users.id", LeftoverList({{"Ann", dir + "/007"}, {"Bob", dir + "/7"}}));
        UserList list(dir);
        ExpectLoadsWithItsGame(list, "Bob", dir + "/7");
        ExpectLoadsWithItsGame(list, "Ann", dir + "/007");
        UserList again(dir);
        ExpectLoadsWithItsGame(again, "Ann", dir + "/007");
        ASSERT_TRUE(again.remove_user("Ann"));
        EXPECT_FALSE(platform::FileExists(dir + "/007")) << "her folder was left behind";
        EXPECT_FALSE(platform::FileExists(dir + "/007.removed"));
        ExpectLoadsWithItsGame(again, "Bob", dir + "/7");
        EXPECT_EQ(UserList(dir).names(), std::set<std::string>{"Bob"});
    }
}

}  // namespace

// A list whose entries name their folders by short paths grows when it is written, each folder then
// named as a child of the profiles folder. Written past the size the reader takes, it would list no
// one at the next start: the removal that would write it is refused and the list stays as it was.
TEST(UserListLeftovers, AListThatWouldGrowPastWhatIsReadIsNotWritten) {
    constexpr size_t kLongPart = 200;
    constexpr size_t kProfilesPathLength = 2800;
    std::string dir = MakeTempDir();
    while (dir.size() < kProfilesPathLength) dir += "/" + std::string(kLongPart, 'p');
    // Players up to where the list written without the first one, as its removal writes it, passes
    // the size the list is read with, counted to the byte for the folder path this run has.
    const int64_t entry_words = 3 * static_cast<int64_t>(sizeof(int32_t));
    constexpr int64_t kProfileFileBytes = sizeof("/user.dat") - 1;
    int64_t written_without_first = static_cast<int64_t>(kLeftoverHeader.size() + 2 * sizeof(int32_t));
    std::vector<std::pair<std::string, std::string>> entries;
    while (written_without_first <= UserList::kMaxListBytes) {
        const std::string number = std::to_string(entries.size());
        const std::string name = "P" + std::to_string(10000 + entries.size());
        const std::string folder = dir + "/" + number;
        platform::CreateDirectories(folder);
        if (!entries.empty())
            written_without_first +=
                entry_words + static_cast<int64_t>(name.size() + 2 * folder.size()) + kProfileFileBytes;
        entries.emplace_back(name, "p/" + number);
    }
    const int32_t count = static_cast<int32_t>(entries.size());
    const std::string ids = LeftoverList(entries, count);
    WriteFileBytes(dir + "/users.id", ids);

    UserList list(dir);
    ASSERT_EQ(list.entries().size(), static_cast<size_t>(count));
    EXPECT_FALSE(list.remove_user("P10000"));
    EXPECT_EQ(list.remove_refusal(), UserList::RemoveRefusal::kUnsaved);
    EXPECT_TRUE(LeftoverBytes(dir + "/users.id") == ids) << "the list was written";
    EXPECT_TRUE(platform::FileExists(dir + "/0")) << "the refused removal deleted the folder";
    EXPECT_EQ(UserList(dir).entries().size(), static_cast<size_t>(count)) << "players lost at the next start";
}
