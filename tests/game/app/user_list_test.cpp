#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/app/HighScoreTable.h"
#include "game/app/User.h"
#include "game/app/UserList.h"
#include "platform/system/file.h"
#include "platform/system/file_faults.h"
#include "stored_bytes.h"
#include "support/restored.h"
#include "support/test_env.h"
#include "zelvo/path.h"

namespace {

using namespace zelvo::kandrel;
using kandrel::test::MakeTempDir;
using kandrel::test::ReadFileBytes;
using kandrel::test::WriteFileBytes;

const std::string& kHeader = kandrel::test::kStreamHeader;
const auto& W = kandrel::test::Word;
const auto& S = kandrel::test::Str;

// users.id: the next number, then each entry's name, folder and the folder's user.dat.
std::string ListBytes(int32_t next, const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string bytes = kHeader + W(next) + W(static_cast<int32_t>(entries.size()));
    for (const auto& [name, folder] : entries) bytes += S(name) + S(folder) + S(folder + "/user.dat");
    return bytes;
}

// A saved profile of the name, without items, in the numbered folder.
void SaveProfileIn(const std::string& dir, int number, const std::string& name) {
    const std::string folder = dir + "/" + std::to_string(number);
    platform::CreateDirectories(folder);
    WriteFileBytes(folder + "/user.dat",
                   kHeader + W(0) + S(name) + S(folder) + std::string(1, '\1') + W(0) + W(0));
}

// The folder a player loads with, or a word that fails the comparison: a fault fails the test
// instead of crashing the program that runs it.
std::string LoadedFolder(UserList&& list, const std::string& name) {
    const auto user = list.load_user(name);
    return user ? user->folder() : "(not loaded)";
}
std::string LoadedFolder(UserList& list, const std::string& name) {
    return LoadedFolder(std::move(list), name);
}

// The player made and saved, or a failure naming the step that did not happen: a refusal fails
// the test instead of crashing the program that runs it.
testing::AssertionResult CreatedAndSaved(UserList& list, const std::string& name) {
    const auto user = list.create_user(name);
    if (!user) return testing::AssertionFailure() << name << " was not made";
    if (!list.save_user(*user)) return testing::AssertionFailure() << name << " was not saved";
    return testing::AssertionSuccess();
}

struct FaultsCleared {
    ~FaultsCleared() { platform::ClearFileFaults(); }
};

template <typename Body>
int InChild(Body body) {
    const pid_t child = ::fork();
    if (child == 0) _exit(body());
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

TEST(UserListTest, FirstProfileAndItsFilesHaveTheirExactBytes) {
    const std::string dir = MakeTempDir();
    UserList list(dir);
    EXPECT_TRUE(list.names().empty());
    auto user = list.create_user("Ann");
    ASSERT_TRUE(user);
    EXPECT_EQ(user->folder(), dir + "/0");
    EXPECT_FALSE(platform::FileExists(dir + "/0/user.dat")) << "written at the first save only";
    EXPECT_EQ(ReadFileBytes(dir + "/users.id"),
              kHeader + W(1) + W(1) + S("Ann") + S(dir + "/0") + S(dir + "/0/user.dat"));

    user->add_item("shop_button");
    user->add_item("dialog_page");
    user->add_mode("survival");
    user->set_show_how_to(false);
    ASSERT_TRUE(list.save_user(*user));
    EXPECT_EQ(ReadFileBytes(dir + "/0/user.dat"), kHeader + W(0) + S("Ann") + S(dir + "/0") +
                                                      std::string(1, '\0') + W(2) + S("dialog_page") +
                                                      S("shop_button") + W(1) + S("survival"));
    ASSERT_TRUE(list.set_last_user("Ann"));
    EXPECT_EQ(ReadFileBytes(dir + "/last_logged_user.dat"), kHeader + S("Ann"));

    UserList again(dir);
    EXPECT_EQ(again.last_user(), "Ann");
    auto loaded = again.load_user("Ann");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->items(), user->items());
    EXPECT_TRUE(loaded->has_item("dialog_page"));
    EXPECT_TRUE(loaded->survival_enabled());
    EXPECT_FALSE(loaded->show_how_to());
    EXPECT_EQ(again.load_user("Bob"), nullptr);
}

TEST(UserListTest, RemovingMovesTheLastEntryIntoItsPlaceAndNumbersAreNotReused) {
    const std::string dir = MakeTempDir();
    UserList list(dir);
    for (const char* name : {"a", "b", "c"}) list.create_user(name);
    WriteFileBytes(dir + "/0/save.dat", "x");
    list.remove_user("a");
    EXPECT_FALSE(platform::FileExists(dir + "/0"));
    ASSERT_EQ(list.entries().size(), 2u);
    EXPECT_EQ(list.entries()[0].name, "c");
    EXPECT_EQ(list.entries()[1].name, "b");
    const auto d = list.create_user("d");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->folder(), dir + "/3");
    EXPECT_EQ(UserList(dir).entries().size(), 3u);
}

// A damaged registry may name any folder; only a numbered child of the profiles folder goes.
TEST(UserListTest, RemovingDeletesOnlyANumberedProfileFolder) {
    const std::string dir = MakeTempDir();
    const std::string outside = MakeTempDir("outside");
    WriteFileBytes(outside + "/precious", "keep");
    platform::CreateDirectories(dir + "/7");
    WriteFileBytes(dir + "/users.id", kHeader + W(9) + W(3) + S("evil") + S(outside) +
                                          S(outside + "/user.dat") + S("dots") + S(dir + "/../x") + S("x") +
                                          S("seven") + S("/elsewhere/7") + S("/elsewhere/7/user.dat"));
    UserList list(dir);
    list.remove_user("evil");
    list.remove_user("dots");
    EXPECT_EQ(ReadFileBytes(outside + "/precious"), "keep");
    EXPECT_TRUE(platform::FileExists(dir + "/7"));
    list.remove_user("seven");
    EXPECT_FALSE(platform::FileExists(dir + "/7"));
    EXPECT_TRUE(list.names().empty());
}

TEST(UserListTest, ADamagedProfileIsRecreatedInItsOwnFolderKeepingTheSaves) {
    const std::string dir = MakeTempDir();
    {
        UserList list(dir);
        auto user = list.create_user("Ann");
        ASSERT_TRUE(user);
        ASSERT_TRUE(list.create_user("Bob"));
        user->add_item("x");
        ASSERT_TRUE(list.save_user(*user));
    }
    WriteFileBytes(dir + "/0/game.sav", "saved game");
    const std::string good = ReadFileBytes(dir + "/0/user.dat");
    for (const std::string& damage : {good.substr(0, good.size() - 3),
                                      kHeader + W(0) + S("Ann") + S("f") + std::string(1, '\1') + W(-5)}) {
        WriteFileBytes(dir + "/0/user.dat", damage);
        UserList list(dir);
        auto user = list.load_user("Ann");
        ASSERT_TRUE(user);
        EXPECT_EQ(user->name(), "Ann");
        EXPECT_EQ(user->folder(), dir + "/0");
        EXPECT_TRUE(user->items().empty());
        EXPECT_EQ(ReadFileBytes(dir + "/0/game.sav"), "saved game");
        EXPECT_EQ(ReadFileBytes(dir + "/0/user.dat.bad"), damage);
        EXPECT_EQ(list.next_number(), 2);
        EXPECT_TRUE(UserList(dir).load_user("Ann")) << "the recreated file reads back";
    }
    // A file deleted by hand: the profile comes back, nothing is kept aside.
    platform::DeleteFile(dir + "/1/user.dat");
    EXPECT_EQ(LoadedFolder(UserList(dir), "Bob"), dir + "/1");
}

TEST(UserListTest, ALostRegistryNeverReusesAnExistingFolder) {
    const std::string dir = MakeTempDir();
    {
        UserList list(dir);
        list.create_user("a");
        list.create_user("b");
    }
    WriteFileBytes(dir + "/1/game.sav", "kept");
    platform::DeleteFile(dir + "/users.id");
    UserList list(dir);
    const auto c = list.create_user("c");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->folder(), dir + "/2");
    EXPECT_EQ(ReadFileBytes(dir + "/1/game.sav"), "kept");
}

TEST(UserListTest, DamagedRegistriesKeepWhatWasReadAndNeverAllocateWildly) {
    const std::string dir = MakeTempDir();
    const std::string one = S("a") + S(dir + "/0") + S(dir + "/0/user.dat");
    struct Case {
        std::string bytes;
        size_t entries;
    };
    const Case cases[] = {
        {kHeader + W(5) + W(2) + one + S("b"), 1},
        {kHeader + W(5) + W(0x7FFFFFFF) + one, 0},
        {kHeader + W(5) + W(-3), 0},
        {"garbage", 0},
    };
    for (const Case& c : cases) {
        WriteFileBytes(dir + "/users.id", c.bytes);
        UserList list(dir);
        EXPECT_EQ(list.entries().size(), c.entries);
    }
}

TEST(UserListTest, AFullDiskOrAReadOnlyFileLeavesTheOldFiles) {
    const std::string dir = MakeTempDir();
    UserList list(dir);
    auto user = list.create_user("Ann");
    ASSERT_TRUE(user);
    ASSERT_TRUE(list.save_user(*user));
    const std::string ids = ReadFileBytes(dir + "/users.id");
    const std::string profile = ReadFileBytes(dir + "/0/user.dat");
    const int status = InChild([&] {
        // Above the test log's size, so only the profile files meet the limit.
        constexpr rlim_t kLimit = 4 << 20;
        const rlimit limit{kLimit, kLimit};
        setrlimit(RLIMIT_FSIZE, &limit);
        for (int i = 0; i < 5000; ++i) user->add_item(std::to_string(i) + std::string(1000, 'i'));
        const bool saved = list.save_user(*user);
        list.create_user(std::string(kLimit, 'n'));
        return saved ? 1 : 0;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadFileBytes(dir + "/users.id"), ids);
    EXPECT_EQ(ReadFileBytes(dir + "/0/user.dat"), profile);

    ASSERT_TRUE(platform::SetReadOnly(dir + "/0/user.dat", true));
    user->add_item("new");
    EXPECT_FALSE(list.save_user(*user));
    EXPECT_EQ(ReadFileBytes(dir + "/0/user.dat"), profile);
    platform::SetReadOnly(dir + "/0/user.dat", false);
}

// A deleted profile's running score can never be replaced again: it stays as a finished one.
TEST(UserListTest, RemovingAProfileFinishesItsRunningScores) {
    const std::string dir = MakeTempDir();
    UserList list(dir);
    list.create_user("gone");
    HighScoreTable& table = high_scores("survival");
    const int32_t rank = table.add({"gone", 2000000000, true});
    ASSERT_EQ(rank, 0);
    list.remove_user("gone");
    EXPECT_EQ(table.at(0).name, "gone");
    EXPECT_FALSE(table.at(0).in_game);
}

TEST(UserListTest, SurvivalIsOpenToEveryoneUnderTheDebugSwitch) {
    User plain("a");
    EXPECT_FALSE(plain.survival_enabled());
    plain.add_mode("survival");
    EXPECT_TRUE(plain.survival_enabled());
}

// Entries of one name are one player: the first folder its entries name that it can own, and a
// removal takes every entry, so the player is not listed again at the next start. Its other folder,
// whose profile cannot tell whose it is, goes too: the list set aside at the repair names it the
// player's, and would list the player there again were the list lost.
TEST(UserListTest, EntriesOfOneNameAreOnePlayerRemovedWhole) {
    const std::string dir = MakeTempDir();
    WriteFileBytes(dir + "/users.id", kHeader + W(2) + W(2) + S("a") + S(dir + "/0") +
                                          S(dir + "/0/user.dat") + S("a") + S(dir + "/1") +
                                          S(dir + "/1/user.dat"));
    platform::CreateDirectories(dir + "/0");
    platform::CreateDirectories(dir + "/1");
    UserList list(dir);
    const auto a = list.load_user("a");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->folder(), dir + "/0");
    EXPECT_EQ(list.entries().size(), 1u);
    EXPECT_TRUE(list.remove_user("a"));
    EXPECT_TRUE(list.entries().empty());
    EXPECT_FALSE(platform::FileExists(dir + "/1")) << "the list set aside names it the player's";
    EXPECT_TRUE(UserList(dir).names().empty()) << "removed for good";
}

// A player whose entries name its folder twice still names it alone: the folder is its own
// whatever profile it holds, as one named once is, and no other player is listed from it.
TEST(UserListTest, AFolderOnePlayerNamesTwiceIsItsOwn) {
    const std::string dir = MakeTempDir();
    SaveProfileIn(dir, 0, "Bob");
    WriteFileBytes(dir + "/users.id", ListBytes(1, {{"Ann", dir + "/0"}, {"Ann", dir + "/0"}}));
    UserList list(dir);
    EXPECT_EQ(list.names(), std::set<std::string>{"Ann"});
    EXPECT_EQ(LoadedFolder(list, "Ann"), dir + "/0");
}

// A list from an older path or with a damaged digit can name one folder twice: the player its
// profile names keeps it, and the other player keeps a folder of its own or gets a fresh one,
// whatever is then done with that player.
TEST(UserListTest, AFolderNamedTwiceStaysTheFirstPlayers) {
    struct Case {
        const char* eve_folder;  // below the profiles folder when relative
        bool eve_has_own_folder;
    } cases[] = {{"/old/home/profiles/0", true}, {"/old/home/profiles/0", false}, {"1", true}, {"0", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.eve_folder) + (c.eve_has_own_folder ? ", own folder" : ""));
        const std::string dir = MakeTempDir();
        {
            UserList list(dir);
            for (const char* name : {"Zoe", "Bob", "Eve"}) ASSERT_TRUE(CreatedAndSaved(list, name));
        }
        if (!c.eve_has_own_folder) {
            ASSERT_TRUE(zelvo::delete_directory_tree(dir + "/2"));
        }
        WriteFileBytes(dir + "/0/adventure.game", "Zoe's game");
        WriteFileBytes(dir + "/1/adventure.game", "Bob's game");
        const std::string eve = c.eve_folder[0] == '/' ? c.eve_folder : dir + "/" + c.eve_folder;
        const std::string ids = kHeader + W(3) + W(3) + S("Zoe") + S(dir + "/0") + S(dir + "/0/user.dat") +
                                S("Bob") + S(dir + "/1") + S(dir + "/1/user.dat") + S("Eve") + S(eve) +
                                S(eve + "/user.dat");
        WriteFileBytes(dir + "/users.id", ids);
        const std::string zoe = ReadFileBytes(dir + "/0/user.dat");
        const std::string bob = ReadFileBytes(dir + "/1/user.dat");

        UserList list(dir);
        EXPECT_EQ(ReadFileBytes(dir + "/users.id.bad"), ids);
        EXPECT_EQ(list.names(), (std::set<std::string>{"Bob", "Eve", "Zoe"}));
        EXPECT_EQ(UserList(dir).names(), list.names()) << "the repaired list was written";
        const auto loaded = list.load_user("Eve");
        ASSERT_TRUE(loaded);
        if (c.eve_has_own_folder) {
            EXPECT_EQ(loaded->folder(), dir + "/2");
        } else {
            EXPECT_NE(loaded->folder(), dir + "/0");
            EXPECT_NE(loaded->folder(), dir + "/1");
        }
        EXPECT_TRUE(list.save_user(*loaded));
        EXPECT_TRUE(list.remove_user("Eve"));
        EXPECT_EQ(ReadFileBytes(dir + "/0/user.dat"), zoe);
        EXPECT_EQ(ReadFileBytes(dir + "/1/user.dat"), bob);
        EXPECT_EQ(ReadFileBytes(dir + "/0/adventure.game"), "Zoe's game");
        EXPECT_EQ(ReadFileBytes(dir + "/1/adventure.game"), "Bob's game");
        const auto zoes = list.load_user("Zoe");
        const auto bobs = list.load_user("Bob");
        ASSERT_TRUE(zoes && bobs);
        EXPECT_EQ(zoes->folder(), dir + "/0");
        EXPECT_EQ(bobs->folder(), dir + "/1");
    }
}

// An entry with a damaged digit or an old path can name the folder of a player listed after it:
// the folder's own profile says whose it is; when it cannot (damaged or missing), a player whose
// name another folder's profile holds belongs there, and the other keeps the folder. A player
// without a folder of its own stays listed and gets a fresh one.
TEST(UserListTest, AFolderNamedTwiceStaysWithThePlayerItsProfileNames) {
    enum class Bob { kReads, kTruncated, kMissing };
    struct Case {
        const char* eve_folder;  // below the profiles folder when relative
        bool eve_has_own_folder;
        Bob bob;
    } cases[] = {{"1", true, Bob::kReads},
                 {"1", false, Bob::kReads},
                 {"/old/home/profiles/1", true, Bob::kReads},
                 {"1", true, Bob::kTruncated},
                 {"1", true, Bob::kMissing}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.eve_folder) + (c.eve_has_own_folder ? ", own folder" : "") +
                     ", Bob's profile " + std::to_string(static_cast<int>(c.bob)));
        const std::string dir = MakeTempDir();
        SaveProfileIn(dir, 0, "Zoe");
        SaveProfileIn(dir, 1, "Bob");
        if (c.eve_has_own_folder) SaveProfileIn(dir, 2, "Eve");
        WriteFileBytes(dir + "/1/adventure.game", "Bob's game");
        if (c.eve_has_own_folder) WriteFileBytes(dir + "/2/adventure.game", "Eve's game");
        const std::string bob_profile = ReadFileBytes(dir + "/1/user.dat");
        if (c.bob == Bob::kTruncated) WriteFileBytes(dir + "/1/user.dat", bob_profile.substr(0, 20));
        if (c.bob == Bob::kMissing) platform::DeleteFile(dir + "/1/user.dat");
        const std::string eve = c.eve_folder[0] == '/' ? c.eve_folder : dir + "/" + c.eve_folder;
        const std::string ids = ListBytes(3, {{"Zoe", dir + "/0"}, {"Eve", eve}, {"Bob", dir + "/1"}});
        WriteFileBytes(dir + "/users.id", ids);

        UserList list(dir);
        EXPECT_EQ(ReadFileBytes(dir + "/users.id.bad"), ids);
        EXPECT_EQ(list.names(), (std::set<std::string>{"Bob", "Eve", "Zoe"}));
        EXPECT_EQ(UserList(dir).names(), list.names()) << "the repaired list was written";
        const auto loaded = list.load_user("Bob");
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->folder(), dir + "/1");
        EXPECT_TRUE(list.save_user(*loaded));
        const std::string bob = ReadFileBytes(dir + "/1/user.dat");
        const auto eves = list.load_user("Eve");
        ASSERT_TRUE(eves);
        EXPECT_NE(eves->folder(), dir + "/1") << "Bob's saved game is not Eve's";
        if (c.eve_has_own_folder) {
            EXPECT_EQ(eves->folder(), dir + "/2");
            EXPECT_EQ(ReadFileBytes(dir + "/2/adventure.game"), "Eve's game");
        }
        EXPECT_TRUE(list.save_user(*eves));
        EXPECT_EQ(LoadedFolder(UserList(dir), "Eve"), eves->folder()) << "hers at the next start too";
        EXPECT_TRUE(list.remove_user("Eve"));
        EXPECT_EQ(ReadFileBytes(dir + "/1/user.dat"), bob);
        EXPECT_EQ(ReadFileBytes(dir + "/1/adventure.game"), "Bob's game");
        EXPECT_EQ(UserList(dir).names(), (std::set<std::string>{"Bob", "Zoe"}));
    }
}

// The list, not the profile's own file, says whose profile it is and where its saves go.
TEST(UserListTest, TheListDecidesAProfilesNameAndFolder) {
    const std::string dir = MakeTempDir();
    const std::string outside = MakeTempDir("outside");
    {
        UserList list(dir);
        ASSERT_TRUE(CreatedAndSaved(list, "Ann"));
        ASSERT_TRUE(CreatedAndSaved(list, "Bob"));
    }
    const std::string bob = ReadFileBytes(dir + "/1/user.dat");
    WriteFileBytes(dir + "/0/user.dat",
                   kHeader + W(0) + S("Bob") + S(outside) + std::string(1, '\1') + W(1) + S("seen") + W(0));
    UserList list(dir);
    auto ann = list.load_user("Ann");
    ASSERT_TRUE(ann);
    EXPECT_EQ(ann->name(), "Ann");
    EXPECT_EQ(ann->folder(), dir + "/0");
    EXPECT_TRUE(ann->has_item("seen")) << "the rest of the file is read";
    ASSERT_TRUE(list.save_user(*ann));
    EXPECT_EQ(ReadFileBytes(dir + "/1/user.dat"), bob);
    EXPECT_EQ(ReadFileBytes(dir + "/0/user.dat"),
              kHeader + W(0) + S("Ann") + S(dir + "/0") + std::string(1, '\1') + W(1) + S("seen") + W(0));
    std::vector<platform::DirEntry> written;
    platform::ListDirectory(outside, written);
    EXPECT_TRUE(written.empty());
}

// A data folder restored elsewhere: the list and the profiles still name the old place.
TEST(UserListTest, AMovedDataFolderKeepsItsProfilesInTheirNewPlace) {
    const std::string old_dir = MakeTempDir("old");
    {
        UserList list(old_dir);
        ASSERT_TRUE(CreatedAndSaved(list, "Ann"));
    }
    const std::string dir = MakeTempDir("new");
    platform::CreateDirectories(dir + "/0");
    WriteFileBytes(dir + "/users.id", ReadFileBytes(old_dir + "/users.id"));
    WriteFileBytes(dir + "/0/user.dat", ReadFileBytes(old_dir + "/0/user.dat"));
    UserList list(dir);
    auto ann = list.load_user("Ann");
    ASSERT_TRUE(ann);
    EXPECT_EQ(ann->folder(), dir + "/0") << "the saved games are looked for here";
}

// Three saved profiles, then a registry damaged in each way; a taken name, an unreadable profile
// and a stray folder stay out of the list, and their folders stay.
TEST(UserListTest, ADamagedRegistryIsKeptAsBadAndRebuiltFromTheProfileFolders) {
    const std::string dir = MakeTempDir();
    {
        UserList list(dir);
        for (const char* name : {"a", "b", "c"}) ASSERT_TRUE(CreatedAndSaved(list, name));
    }
    const std::string good = ReadFileBytes(dir + "/users.id");
    platform::CreateDirectories(dir + "/5");
    WriteFileBytes(dir + "/5/user.dat", ReadFileBytes(dir + "/0/user.dat"));  // names "a" again
    platform::CreateDirectories(dir + "/6");
    WriteFileBytes(dir + "/6/user.dat", "damaged");
    platform::CreateDirectories(dir + "/7");
    WriteFileBytes(dir + "/7/user.dat", kHeader + W(0) + S(std::string(User::kMaxNameBytes + 1, 'n')) +
                                            S("f") + std::string(1, '\1') + W(0) + W(0));
    platform::CreateDirectories(dir + "/x9");
    const size_t one_entry =
        kHeader.size() + 8 + S("a").size() + S(dir + "/0").size() + S(dir + "/0/user.dat").size();
    struct Case {
        std::string bytes;
        int32_t next;  // the stored one or the highest folder + 1; 0: whatever garbage says, at least 8
    };
    const Case cases[] = {
        {"", 8},
        {"garbage that is no registry", 0},
        {kHeader.substr(0, 10), 0},
        {good.substr(0, one_entry + 5), 8},
        {good.substr(0, one_entry) + S("c") + S(dir + "/2"), 8},
        {kHeader + W(40) + W(5), 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.size());
        WriteFileBytes(dir + "/users.id", c.bytes);
        UserList list(dir);
        std::vector<std::string> names;
        for (const UserEntry& e : list.entries()) names.push_back(e.name);
        EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c"})) << "those read before the damage first";
        EXPECT_EQ(ReadFileBytes(dir + "/users.id.bad"), c.bytes);
        if (c.next != 0)
            EXPECT_EQ(list.next_number(), c.next);
        else
            EXPECT_GE(list.next_number(), 8);
        UserList again(dir);
        EXPECT_EQ(again.entries().size(), 3u) << "the repaired list was written";
        EXPECT_EQ(LoadedFolder(again, "c"), dir + "/2");
        EXPECT_TRUE(platform::FileExists(dir + "/5/user.dat"));
        EXPECT_TRUE(platform::FileExists(dir + "/6/user.dat"));
    }
    // A list lost: the profiles are listed again from their folders, and the list written.
    platform::DeleteFile(dir + "/users.id");
    EXPECT_EQ(UserList(dir).names(), (std::set<std::string>{"a", "b", "c"}));
    EXPECT_EQ(UserList(dir).names(), (std::set<std::string>{"a", "b", "c"})) << "the list was written";
    EXPECT_TRUE(platform::FileExists(dir + "/users.id"));
}

// The damaged list goes aside only once the repaired one is whole on the disk: a repair that
// cannot be written (a full disk) leaves the damaged list in place, to be repaired again.
TEST(UserListTest, ARepairThatCannotBeWrittenLeavesTheDamagedListListingItsPlayers) {
    const FaultsCleared cleared;
    const std::string dir = MakeTempDir();
    {
        UserList list(dir);
        for (const char* name : {"a", "b", "c"}) ASSERT_TRUE(CreatedAndSaved(list, name));
    }
    const std::string good = ReadFileBytes(dir + "/users.id");
    const std::string damaged = good.substr(0, good.size() - 3);
    WriteFileBytes(dir + "/users.id", damaged);
    platform::InjectFileFault(platform::FileFault::Write, dir + "/users.id", ENOSPC, 1000);
    EXPECT_EQ(UserList(dir).names(), (std::set<std::string>{"a", "b", "c"}));
    platform::ClearFileFaults();
    ASSERT_TRUE(platform::FileExists(dir + "/users.id")) << "the damaged list went aside unrepaired";
    EXPECT_EQ(ReadFileBytes(dir + "/users.id"), damaged);
    EXPECT_FALSE(platform::FileExists(dir + "/users.id.bad"));

    UserList list(dir);
    EXPECT_EQ(list.names(), (std::set<std::string>{"a", "b", "c"}));
    EXPECT_EQ(ReadFileBytes(dir + "/users.id.bad"), damaged);
    EXPECT_EQ(UserList(dir).names(), list.names()) << "the repaired list was written";
}

// A damaged digit can make an entry name a number no folder holds yet: a new player's folder is
// never a number an entry names.
TEST(UserListTest, ANewPlayersFolderIsNoneAnEntryNames) {
    const std::string dir = MakeTempDir();
    SaveProfileIn(dir, 0, "Zoe");
    SaveProfileIn(dir, 1, "Bob");
    WriteFileBytes(dir + "/users.id",
                   ListBytes(3, {{"Zoe", dir + "/0"}, {"Bob", dir + "/1"}, {"Eve", dir + "/3"}}));
    {
        UserList list(dir);
        const auto ann = list.create_user("Ann");
        ASSERT_TRUE(ann);
        ASSERT_EQ(ann->folder(), dir + "/4");
        ASSERT_TRUE(list.save_user(*ann));
    }
    WriteFileBytes(dir + "/4/adventure.game", "Ann's game");
    UserList list(dir);
    EXPECT_EQ(list.names(), (std::set<std::string>{"Ann", "Bob", "Eve", "Zoe"}));
    EXPECT_EQ(LoadedFolder(list, "Ann"), dir + "/4");
    list.remove_user("Eve");
    EXPECT_EQ(ReadFileBytes(dir + "/4/adventure.game"), "Ann's game");
    EXPECT_EQ(LoadedFolder(UserList(dir), "Ann"), dir + "/4");
}

// An entry damaged so far that it names no folder number gets a folder of its own, never one
// another entry names.
TEST(UserListTest, AFolderFoundForAnEntryWithoutNumberIsNoneAnotherNames) {
    const std::string dir = MakeTempDir();
    WriteFileBytes(dir + "/users.id", ListBytes(1, {{"Eve", "P/x"}, {"Zoe", "P/1"}}));
    UserList list(dir);
    const auto eve = list.load_user("Eve");
    ASSERT_TRUE(eve);
    EXPECT_EQ(eve->folder(), dir + "/2");
    ASSERT_TRUE(list.save_user(*eve));
    const auto zoe = list.load_user("Zoe");
    ASSERT_TRUE(zoe);
    EXPECT_EQ(zoe->folder(), dir + "/1");
    ASSERT_TRUE(list.save_user(*zoe));
    UserList again(dir);
    EXPECT_EQ(again.names(), (std::set<std::string>{"Eve", "Zoe"}));
    const auto eve_again = again.load_user("Eve");
    ASSERT_TRUE(eve_again);
    EXPECT_EQ(eve_again->folder(), dir + "/2");
}

// The list is read with at most so many profiles: the game never writes one more.
TEST(UserListTest, ANewPlayerIsRefusedAtTheListsBound) {
    // The entries' folders are read as folders of the profiles folder: a short name for it keeps
    // the list of the most players within the size it is read with, wherever the test runs.
    const kandrel::test::WorkingFolderRestored working_folder;
    std::filesystem::current_path(MakeTempDir());
    const std::string dir = "p";
    platform::CreateDirectories(dir);
    constexpr int32_t kBound = UserList::kMaxProfiles;
    std::string bytes = kHeader + W(kBound) + W(kBound);
    for (int32_t i = 0; i < kBound; ++i)
        bytes += S("p" + std::to_string(i)) + S("P/" + std::to_string(i)) + S("");
    WriteFileBytes(dir + "/users.id", bytes);
    UserList list(dir);
    ASSERT_EQ(list.entries().size(), static_cast<size_t>(kBound));
    EXPECT_TRUE(list.full());
    EXPECT_EQ(list.create_user("Ann"), nullptr);
    EXPECT_EQ(list.names().count("Ann"), 0u);
    EXPECT_TRUE(ReadFileBytes(dir + "/users.id") == bytes) << "the list was rewritten";
    list.remove_user("p5");
    EXPECT_FALSE(list.full());
    ASSERT_TRUE(list.create_user("Ann"));
    UserList again(dir);
    EXPECT_EQ(again.entries().size(), static_cast<size_t>(kBound)) << "the written list reads whole";
    EXPECT_EQ(again.names().count("Ann"), 1u);
    EXPECT_FALSE(platform::FileExists(dir + "/users.id.bad"));
}

// One limit for names wherever they are read and written, so nothing written is later refused.
TEST(UserListTest, NamesOverTheLimitAreSkippedWhereTheyAreRead) {
    const std::string dir = MakeTempDir();
    const std::string longest(User::kMaxNameBytes, 'l');
    const std::string over(User::kMaxNameBytes + 1, 'o');
    WriteFileBytes(dir + "/users.id", kHeader + W(3) + W(3) + S(over) + S(dir + "/0") +
                                          S(dir + "/0/user.dat") + S(longest) + S(dir + "/1") +
                                          S(dir + "/1/user.dat") + S("b") + S(dir + "/2") +
                                          S(dir + "/2/user.dat"));
    UserList list(dir);
    EXPECT_EQ(list.names(), (std::set<std::string>{longest, "b"}));
    EXPECT_FALSE(platform::FileExists(dir + "/users.id.bad")) << "a long name is no damage";

    WriteFileBytes(dir + "/last_logged_user.dat", kHeader + S(over));
    EXPECT_EQ(list.last_user(), "");
    WriteFileBytes(dir + "/last_logged_user.dat", kHeader + S(longest));
    EXPECT_EQ(list.last_user(), longest);
}

// The list's next number can reach the top of the numbers: a new player's folder is then found
// below it, never one an entry names or out of the range the list stores.
TEST(UserListTest, ANewPlayersFolderAtTheEndOfTheNumbersIsFreeAndInRange) {
    for (const bool eve_folder_made : {false, true}) {
        SCOPED_TRACE(eve_folder_made ? "Eve's folder made" : "Eve's folder not made yet");
        const std::string dir = MakeTempDir();
        SaveProfileIn(dir, 0, "Zoe");
        SaveProfileIn(dir, 1, "Bob");
        if (eve_folder_made) SaveProfileIn(dir, 2147483647, "Eve");
        WriteFileBytes(
            dir + "/users.id",
            ListBytes(0x7FFFFFFF, {{"Zoe", dir + "/0"}, {"Bob", dir + "/1"}, {"Eve", dir + "/2147483647"}}));
        {
            UserList list(dir);
            const auto ann = list.create_user("Ann");
            ASSERT_TRUE(ann);
            EXPECT_EQ(ann->folder(), dir + "/2");
            ann->add_item("Ann's");
            EXPECT_TRUE(list.save_user(*ann));
        }
        UserList next(dir);
        EXPECT_EQ(next.names(), (std::set<std::string>{"Ann", "Bob", "Eve", "Zoe"}));
        EXPECT_EQ(LoadedFolder(next, "Eve"), dir + "/2147483647");
        const auto ann = next.load_user("Ann");
        ASSERT_TRUE(ann);
        EXPECT_EQ(ann->folder(), dir + "/2");
        EXPECT_TRUE(ann->has_item("Ann's"));
    }
}

// The list the game writes is one it reads: a new player whose entry would take it past the
// size it is read with is refused as a full list, and one that fits to the byte is kept.
TEST(UserListTest, ANewPlayerIsRefusedWhereTheListWouldPassTheSizeItIsReadWith) {
    for (const int64_t over : {1, 0}) {
        SCOPED_TRACE(over ? "a byte over" : "to the byte");
        const std::string dir = MakeTempDir();
        const std::string ann_folder = dir + "/0";
        // The profiles' entries, then Ann's (in the folder the list's next number gives).
        const int64_t ann_bytes = 3 * 4 + 3 + 2 * static_cast<int64_t>(ann_folder.size()) + 9;
        int64_t room = UserList::kMaxListBytes - ann_bytes + over - static_cast<int64_t>(kHeader.size()) - 8;
        std::string entries;
        int32_t count = 0;
        // Each entry is three counted strings: a unique name padded up to the longest a name has,
        // no folder and no profile path (no number: no folder to make).
        const auto prefix = [](int32_t n) { return "p" + std::to_string(n) + "-"; };
        const auto fixed = [&](int32_t n) { return 3 * 4 + static_cast<int64_t>(prefix(n).size()); };
        while (room > 0) {
            const int64_t longest =
                fixed(count) + User::kMaxNameBytes - static_cast<int64_t>(prefix(count).size());
            int64_t size = std::min(room, longest);
            // What is left after this entry must be none or enough for the next one's shortest.
            if (room - size > 0 && room - size < fixed(count + 1)) size = room - fixed(count + 1);
            const int64_t pad = size - fixed(count);
            ASSERT_GE(pad, 0) << "the last entry must take what is left";
            entries += S(prefix(count) + std::string(pad, 'n')) + S("") + S("");
            room -= size;
            ++count;
        }
        const std::string bytes = kHeader + W(0) + W(count) + entries;
        ASSERT_EQ(static_cast<int64_t>(bytes.size()) + ann_bytes, UserList::kMaxListBytes + over);
        WriteFileBytes(dir + "/users.id", bytes);
        UserList list(dir);
        ASSERT_EQ(list.entries().size(), static_cast<size_t>(count));
        const auto ann = list.create_user("Ann");
        if (over) {
            EXPECT_EQ(ann, nullptr);
            EXPECT_EQ(list.create_refusal(), UserList::CreateRefusal::kFull);
            EXPECT_TRUE(ReadFileBytes(dir + "/users.id") == bytes) << "the list was rewritten";
            EXPECT_FALSE(platform::FileExists(ann_folder));
        } else {
            ASSERT_TRUE(ann);
            EXPECT_EQ(ann->folder(), ann_folder);
            EXPECT_EQ(static_cast<int64_t>(ReadFileBytes(dir + "/users.id").size()), UserList::kMaxListBytes);
            UserList again(dir);
            EXPECT_EQ(again.entries().size(), static_cast<size_t>(count) + 1)
                << "the written list reads whole";
            EXPECT_FALSE(platform::FileExists(dir + "/users.id.bad"));
        }
    }
}

// Entries naming no folder that take exactly the given bytes of the list, each name within the
// limit.
std::string FolderlessEntries(int64_t bytes, int32_t& count) {
    // Short of this, what is left after an entry would not hold the next one's length words.
    constexpr int64_t kShortest = 32;
    std::string entries;
    count = 0;
    while (bytes > 0) {
        const std::string prefix = "p" + std::to_string(count) + "-";
        const int64_t fixed = 3 * 4 + static_cast<int64_t>(prefix.size());
        int64_t pad = std::min<int64_t>(bytes - fixed, User::kMaxNameBytes - prefix.size());
        if (bytes - fixed - pad > 0 && bytes - fixed - pad < kShortest) pad -= kShortest;
        entries += S(prefix + std::string(pad, 'n')) + S("") + S("");
        bytes -= fixed + pad;
        ++count;
    }
    return entries;
}

// Folders listed again at a repair fill the list up to the size it is read with and no further:
// the repaired list reads whole, and the folders left out stay.
TEST(UserListTest, FoldersListedAgainStopAtTheSizeTheListIsReadWith) {
    for (const int64_t over : {1, 0}) {
        SCOPED_TRACE(over ? "a byte over" : "to the byte");
        const std::string dir = MakeTempDir();
        const auto entry = [&dir](const std::string& name, int number) {
            const std::string folder = dir + "/" + std::to_string(number);
            return S(name) + S(folder) + S(folder + "/user.dat");
        };
        SaveProfileIn(dir, 0, "Ann");
        SaveProfileIn(dir, 1, "Bob");
        SaveProfileIn(dir, 2, "Cyd");
        // Ann named a second time: the list is repaired, and the unlisted folders listed again.
        const std::string again_ann = S("Ann") + S("") + S("");
        const int64_t room = UserList::kMaxListBytes - static_cast<int64_t>(kHeader.size()) - 8 -
                             static_cast<int64_t>(entry("Ann", 0).size() + entry("Bob", 1).size()) + over;
        int32_t count = 0;
        const std::string padding = FolderlessEntries(room, count);
        WriteFileBytes(dir + "/users.id",
                       kHeader + W(3) + W(count + 2) + entry("Ann", 0) + padding + again_ann);
        const std::set<std::string> names = UserList(dir).names();
        EXPECT_EQ(names.size(), static_cast<size_t>(count) + (over ? 1 : 2));
        EXPECT_EQ(names.count("Bob"), over ? 0u : 1u);
        EXPECT_EQ(names.count("Cyd"), 0u);
        if (!over) {
            EXPECT_EQ(static_cast<int64_t>(ReadFileBytes(dir + "/users.id").size()), UserList::kMaxListBytes);
        }
        EXPECT_EQ(UserList(dir).names(), names) << "the repaired list does not read whole";
        EXPECT_TRUE(platform::FileExists(dir + "/2/user.dat"));
    }
}

// An entry naming no folder gets one when the player is loaded. When the list cannot be written
// then, the profile saved in the folder names the player, and the next start finds it there.
TEST(UserListTest, AFolderGivenToAnEntryTheListCannotNameIsFoundByItsProfile) {
    const FaultsCleared cleared;
    const std::string dir = MakeTempDir();
    SaveProfileIn(dir, 1, "Zoe");
    WriteFileBytes(dir + "/users.id", ListBytes(2, {{"Eve", "P/x"}, {"Zoe", dir + "/1"}}));
    const std::string ids = ReadFileBytes(dir + "/users.id");
    std::string folder;
    {
        UserList list(dir);
        platform::InjectFileFault(platform::FileFault::Write, dir + "/users.id", ENOSPC, 1000);
        const auto eve = list.load_user("Eve");
        platform::ClearFileFaults();
        ASSERT_TRUE(eve);
        folder = eve->folder();
        EXPECT_EQ(folder, dir + "/2");
        eve->add_item("progress");
        ASSERT_TRUE(list.save_user(*eve));
        ASSERT_EQ(ReadFileBytes(dir + "/users.id"), ids) << "the list was written after all";
    }
    for (int start = 0; start < 2; ++start) {
        UserList list(dir);
        const auto eve = list.load_user("Eve");
        ASSERT_TRUE(eve);
        EXPECT_EQ(eve->folder(), folder);
        EXPECT_TRUE(eve->has_item("progress"));
        EXPECT_EQ(LoadedFolder(list, "Zoe"), dir + "/1");
    }
}

// A removal is whole or not done at every step: the folder is set aside, the list written, the
// folder deleted; a kill or a failure anywhere leaves the player whole or gone for good.
TEST(UserListTest, ARemovalIsWholeOrNotDoneAtEveryStep) {
    const FaultsCleared cleared;
    const auto made = [](const std::string& dir) {
        SaveProfileIn(dir, 0, "Zoe");
        SaveProfileIn(dir, 1, "Eve");
        WriteFileBytes(dir + "/1/adventure.game", "Eve's game");
        WriteFileBytes(dir + "/users.id", ListBytes(2, {{"Zoe", dir + "/0"}, {"Eve", dir + "/1"}}));
    };
    const auto whole = [](const std::string& dir) {
        UserList list(dir);
        EXPECT_EQ(list.names(), (std::set<std::string>{"Eve", "Zoe"}));
        EXPECT_EQ(LoadedFolder(list, "Eve"), dir + "/1");
        EXPECT_EQ(ReadFileBytes(dir + "/1/adventure.game"), "Eve's game");
        EXPECT_FALSE(platform::FileExists(dir + "/1/user.dat.bad")) << "her profile was kept";
    };
    {
        SCOPED_TRACE("killed once the folder is set aside, before the list is written");
        const std::string dir = MakeTempDir();
        made(dir);
        ASSERT_TRUE(platform::RenameFile(dir + "/1", dir + "/1.removed"));
        whole(dir);
        EXPECT_FALSE(platform::FileExists(dir + "/1.removed"));
    }
    {
        SCOPED_TRACE("killed once the list is written, before the folder is deleted");
        const std::string dir = MakeTempDir();
        made(dir);
        ASSERT_TRUE(platform::RenameFile(dir + "/1", dir + "/1.removed"));
        WriteFileBytes(dir + "/users.id", ListBytes(2, {{"Zoe", dir + "/0"}}));
        EXPECT_EQ(UserList(dir).names(), (std::set<std::string>{"Zoe"}));
        EXPECT_FALSE(platform::FileExists(dir + "/1.removed"));
        // Nor does a later repair of a damaged list find her.
        const std::string ids = ReadFileBytes(dir + "/users.id");
        WriteFileBytes(dir + "/users.id", ids.substr(0, ids.size() - 2));
        EXPECT_EQ(UserList(dir).names(), (std::set<std::string>{"Zoe"}));
    }
    {
        SCOPED_TRACE("the list cannot be written");
        const std::string dir = MakeTempDir();
        made(dir);
        UserList list(dir);
        platform::InjectFileFault(platform::FileFault::Write, dir + "/users.id", ENOSPC, 1000);
        EXPECT_FALSE(list.remove_user("Eve"));
        platform::ClearFileFaults();
        EXPECT_EQ(list.names(), (std::set<std::string>{"Eve", "Zoe"}));
        whole(dir);
    }
    {
        SCOPED_TRACE("removed, then a repair");
        const std::string dir = MakeTempDir();
        made(dir);
        EXPECT_TRUE(UserList(dir).remove_user("Eve"));
        EXPECT_FALSE(platform::FileExists(dir + "/1"));
        EXPECT_FALSE(platform::FileExists(dir + "/1.removed"));
        const std::string ids = ReadFileBytes(dir + "/users.id");
        WriteFileBytes(dir + "/users.id", ids.substr(0, ids.size() - 2));
        EXPECT_EQ(UserList(dir).names(), (std::set<std::string>{"Zoe"}));
    }
}

// A player folder that is a link: removing the player unlinks it and deletes nothing it points at.
TEST(UserListTest, RemovingAPlayerWhoseFolderIsALinkDeletesNothingOutside) {
    const std::string dir = MakeTempDir();
    const std::string outside = MakeTempDir("outside");
    SaveProfileIn(outside, 1, "Eve");
    WriteFileBytes(outside + "/1/adventure.game", "kept");
    ASSERT_EQ(::symlink((outside + "/1").c_str(), (dir + "/1").c_str()), 0);
    WriteFileBytes(dir + "/users.id", ListBytes(2, {{"Eve", dir + "/1"}}));
    const std::string profile = ReadFileBytes(outside + "/1/user.dat");
    UserList list(dir);
    EXPECT_TRUE(list.remove_user("Eve"));
    EXPECT_EQ(ReadFileBytes(outside + "/1/user.dat"), profile);
    EXPECT_EQ(ReadFileBytes(outside + "/1/adventure.game"), "kept");
    EXPECT_FALSE(platform::FileExists(dir + "/1"));
    EXPECT_FALSE(platform::FileExists(dir + "/1.removed"));
    EXPECT_TRUE(UserList(dir).names().empty());
}

}  // namespace
