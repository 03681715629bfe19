// The player's files that are there but cannot be opened are left as they are, never set aside as
// damaged nor written over; a file far larger than its kind is ever written is damage, refused
// before it is read.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <set>
#include <string>

#include "game/app/HighScoreTable.h"
#include "game/app/User.h"
#include "game/app/UserList.h"
#include "platform/system/file.h"
#include "platform/system/file_faults.h"
#include "stored_bytes.h"
#include "support/test_env.h"

namespace {

using namespace zelvo::kandrel;
using kandrel::test::MakeTempDir;
using kandrel::test::ReadFileBytes;
using kandrel::test::WriteFileBytes;

// Armed for every open a test makes of the file.
constexpr int kEveryOpen = 1000;

// The largest file of each kind that is read.
constexpr int64_t kRegistryBound = 16 << 20;
constexpr int64_t kProfileBound = 1 << 20;
constexpr int64_t kLastUserBound = 64 << 10;
constexpr int64_t kTableBound = 64 << 10;

class UnopenedFiles : public ::testing::Test {
protected:
    void TearDown() override { platform::ClearFileFaults(); }

    // Two profiles, Ann with an item, both saved, Ann the last player.
    static void MakeProfiles(const std::string& dir) {
        UserList list(dir);
        auto ann = list.create_user("Ann");
        ASSERT_NE(ann, nullptr);
        ann->add_item("shop_button");
        ASSERT_TRUE(list.save_user(*ann));
        auto bob = list.create_user("Bob");
        ASSERT_NE(bob, nullptr);
        ASSERT_TRUE(list.save_user(*bob));
        ASSERT_TRUE(list.set_last_user("Ann"));
    }
    static void Unopenable(const std::string& path, int error = EACCES) {
        platform::InjectFileFault(platform::FileFault::Open, path, error, kEveryOpen);
    }
};

TEST_F(UnopenedFiles, AProfileThatCannotBeOpenedIsNotRecreatedOverItsFile) {
    for (const platform::FileFault fault : {platform::FileFault::Open, platform::FileFault::Read}) {
        SCOPED_TRACE(fault == platform::FileFault::Open ? "open" : "read");
        const std::string dir = MakeTempDir();
        ASSERT_NO_FATAL_FAILURE(MakeProfiles(dir));
        const std::string file = dir + "/0/user.dat";
        const std::string profile = ReadFileBytes(file);
        const std::string ids = ReadFileBytes(dir + "/users.id");
        platform::InjectFileFault(fault, file, fault == platform::FileFault::Open ? EACCES : EIO, kEveryOpen);
        UserList list(dir);
        EXPECT_EQ(list.load_user("Ann"), nullptr);
        EXPECT_NE(list.load_user("Bob"), nullptr);
        platform::ClearFileFaults();
        EXPECT_EQ(ReadFileBytes(file), profile);
        EXPECT_FALSE(platform::FileExists(file + ".bad"));
        EXPECT_EQ(ReadFileBytes(dir + "/users.id"), ids);
        // Once it opens again nothing of it was lost.
        const auto ann = UserList(dir).load_user("Ann");
        ASSERT_NE(ann, nullptr);
        EXPECT_TRUE(ann->has_item("shop_button"));
    }
}

// The profiles come from their folders meanwhile, and the list is not written over. A new player
// is not made: unlisted, it would be gone once the list opens again.
TEST_F(UnopenedFiles, AListThatCannotBeOpenedIsLeftAndItsProfilesStillPlay) {
    const std::string dir = MakeTempDir();
    ASSERT_NO_FATAL_FAILURE(MakeProfiles(dir));
    const std::string ids = ReadFileBytes(dir + "/users.id");
    Unopenable(dir + "/users.id");
    UserList list(dir);
    EXPECT_EQ(list.names(), (std::set<std::string>{"Ann", "Bob"}));
    ASSERT_NE(list.load_user("Ann"), nullptr);
    EXPECT_TRUE(list.load_user("Ann")->has_item("shop_button"));
    EXPECT_EQ(list.create_user("Cid"), nullptr);
    EXPECT_FALSE(list.remove_user("Bob"));
    EXPECT_EQ(list.names(), (std::set<std::string>{"Ann", "Bob"}));
    EXPECT_FALSE(platform::FileExists(dir + "/2"));
    EXPECT_TRUE(platform::FileExists(dir + "/1/user.dat"));
    platform::ClearFileFaults();
    EXPECT_EQ(ReadFileBytes(dir + "/users.id"), ids);
    EXPECT_FALSE(platform::FileExists(dir + "/users.id.bad"));
}

// A list that opens but cannot be written (a full disk): a new player is not made either, nor a
// player removed, until the list can be written.
TEST_F(UnopenedFiles, PlayersAreNeitherMadeNorRemovedWhileTheListCannotBeWritten) {
    const std::string dir = MakeTempDir();
    ASSERT_NO_FATAL_FAILURE(MakeProfiles(dir));
    const std::string ids = ReadFileBytes(dir + "/users.id");
    const std::string bob = ReadFileBytes(dir + "/1/user.dat");
    platform::InjectFileFault(platform::FileFault::Write, dir + "/users.id", ENOSPC, kEveryOpen);
    UserList list(dir);
    EXPECT_EQ(list.create_user("Cid"), nullptr);
    EXPECT_FALSE(list.remove_user("Bob"));
    EXPECT_EQ(list.names(), (std::set<std::string>{"Ann", "Bob"}));
    EXPECT_FALSE(platform::FileExists(dir + "/2"));
    EXPECT_EQ(ReadFileBytes(dir + "/1/user.dat"), bob);
    platform::ClearFileFaults();
    const auto bob_again = UserList(dir).load_user("Bob");
    ASSERT_NE(bob_again, nullptr);
    EXPECT_EQ(bob_again->name(), "Bob");
    EXPECT_EQ(ReadFileBytes(dir + "/users.id"), ids);
    const auto cid = list.create_user("Cid");
    ASSERT_NE(cid, nullptr);
    ASSERT_TRUE(list.save_user(*cid));
    EXPECT_EQ(UserList(dir).names(), (std::set<std::string>{"Ann", "Bob", "Cid"}));
}

TEST_F(UnopenedFiles, ATableThatCannotBeOpenedShowsTheDefaultsAndIsNotWrittenOver) {
    const std::string dir = MakeTempDir();
    const std::string path = dir + "/adventure.hs";
    const std::string defaults = dir + "/defaults.xml";
    WriteFileBytes(defaults,
                   "<root><scores><adventure><row name=\"d\" points=\"5\"/></adventure></scores></root>");
    {
        HighScoreTable table;
        table.load_from(path, defaults, "adventure");
        table.add({"Ann", 900, false});
    }
    const std::string stored = ReadFileBytes(path);
    Unopenable(path);
    HighScoreTable table;
    table.load_from(path, defaults, "adventure");
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table.at(0).name, "d");
    table.add({"Bob", 700, true});
    table.clear_in_game_flag("Bob");
    platform::ClearFileFaults();
    EXPECT_EQ(ReadFileBytes(path), stored);
    EXPECT_FALSE(platform::FileExists(path + ".bad"));
    HighScoreTable again;
    again.load_from(path, defaults, "adventure");
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(again.at(0).name, "Ann");
}

// A sound file padded to its kind's bound still reads; one byte more and it is damage, treated
// as any damaged file of its kind: set aside, or for the last player's name forgotten.
TEST_F(UnopenedFiles, AFileAboveItsKindsBoundIsDamage) {
    struct Case {
        const char* file;
        int64_t bound;
        bool set_aside;
    } cases[] = {
        {"users.id", kRegistryBound, true},
        {"0/user.dat", kProfileBound, true},
        {"last_logged_user.dat", kLastUserBound, false},
        {"adventure.hs", kTableBound, true},
    };
    for (const Case& c : cases) {
        for (const int64_t size : {c.bound, c.bound + 1}) {
            SCOPED_TRACE(std::string(c.file) + " of " + std::to_string(size) + " bytes");
            const bool sound = size == c.bound;
            const std::string dir = MakeTempDir();
            ASSERT_NO_FATAL_FAILURE(MakeProfiles(dir));
            const std::string path = dir + "/" + c.file;
            const std::string table_defaults = dir + "/none.xml";
            {
                HighScoreTable table;
                table.load_from(dir + "/adventure.hs", table_defaults, "adventure");
                table.add({"Ann", 900, false});
            }
            std::string bytes = ReadFileBytes(path);
            bytes.resize(static_cast<size_t>(size), '\0');
            WriteFileBytes(path, bytes);

            UserList list(dir);
            const auto ann = list.load_user("Ann");
            HighScoreTable table;
            table.load_from(dir + "/adventure.hs", table_defaults, "adventure");
            EXPECT_EQ(platform::FileExists(path + ".bad"), !sound && c.set_aside);
            if (!sound && c.set_aside) {
                EXPECT_EQ(platform::FileSize(path + ".bad"), size);
            }
            // What each kind of damage costs: the list is rebuilt from the folders, the profile
            // comes back empty, the last player is forgotten, the table starts anew.
            EXPECT_EQ(list.names(), (std::set<std::string>{"Ann", "Bob"}));
            ASSERT_NE(ann, nullptr);
            EXPECT_EQ(ann->has_item("shop_button"), sound || std::string(c.file) != "0/user.dat");
            EXPECT_EQ(list.last_user(), sound || std::string(c.file) != "last_logged_user.dat" ? "Ann" : "");
            EXPECT_EQ(table.size(), sound || std::string(c.file) != "adventure.hs" ? 1u : 0u);
        }
    }
}

}  // namespace
