// The game and its file: the byte layout from a fixed state, read back equal, and a saved game
// that survives damaged files, a full disk, a read-only folder and a writer killed mid-save.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <limits>
#include <random>
#include <string>

#include "game/app/DataPaths.h"
#include "game/board/BonusCatalog.h"
#include "game/board/ButterflyManager.h"
#include "game/board/CellGrid.h"
#include "game/board/CombsManager.h"
#include "game/board/GameHolder.h"
#include "game/levels/ClearWebLevel.h"
#include "game/levels/LevelKinds.h"
#include "game/levels/level_skin.h"
#include "game/memory_streams.h"
#include "game/session/Game.h"
#include "game/session/GameFile.h"
#include "platform/system/crand.h"
#include "platform/system/file.h"
#include "platform/system/file_faults.h"
#include "support/board_picture.h"
#include "support/child_process.h"
#include "support/test_env.h"
#include "zelvo/path.h"

using namespace zelvo::kandrel;
using kandrel::test::InChild;
using kandrel::test::MakeTempDir;
using kandrel::test::ReadFileBytes;
using kandrel::test::Words;
using kandrel::test::WriteFileBytes;

namespace {

constexpr const char* kAdventure = "adventure";

std::string Str(const std::string& text) { return Words({static_cast<int32_t>(text.size())}) + text; }

// A game in a state every field of the file shows.
void FillFixedState(Game& game) {
    game.open_item("prehistory");
    game.open_item("grandma_home");
    game.stat().add_points(120);
    game.stat().set_gold(7);
    game.stat().add_play_time(1.5f);
    game.catalog().enable("cut");
    game.lives().set_count(3);
    game.count_level_won("prehistory");
    game.count_level_won("prehistory");
    game.set_map_position({-40, 75});
}

// The file after the holder reference, field by field.
std::string FixedStateTail() {
    const float play_time = 1.5f;
    return Str("root") + Str(kAdventure) + Str("root/adventure") + Words({2}) + Str("grandma_home") +
           Str("prehistory") + Words({0, 120, 7, 0, 0, 0, 0, 0, 0}) +
           std::string(reinterpret_cast<const char*>(&play_time), 4) +
           Words({0, 0}) +               // inventory: version, no entries
           Words({0, 1}) + Str("cut") +  // catalog: version, the enabled kinds
           Words({0, 3}) +               // lives: version, count
           Words({1}) + Str("prehistory") + Words({2}) + Words({-40, 75}) +
           std::string(1, '\1') +              // map position, shop news
           Words({0}) + std::string(1, '\0');  // no level in progress
}

std::string SaveFixedState(const std::string& folder) {
    GameFile file(folder, nullptr, level_kinds());
    file.create(kAdventure);
    FillFixedState(*file.game());
    EXPECT_TRUE(file.save());
    return ReadFileBytes(GameFile::path(folder, kAdventure));
}

}  // namespace

TEST(GameFile, KeepsTheByteLayoutAndReadsBackEqual) {
    const std::string folder = MakeTempDir();
    std::string bytes = SaveFixedState(folder);
    // The shop-news byte (before the level's five) is the one field the fixed state cannot set:
    // only a location's result sets it. Turn it on in the file.
    const std::string tail = FixedStateTail();
    ASSERT_GT(bytes.size(), tail.size());
    bytes[bytes.size() - 6] = '\1';
    WriteFileBytes(GameFile::path(folder, kAdventure), bytes);

    const std::string head = bytes.substr(0, bytes.size() - tail.size());
    EXPECT_EQ(head.substr(0, zelvo::io::kStreamMagic.size()), zelvo::io::kStreamMagic);
    EXPECT_EQ(head.substr(zelvo::io::kStreamHeaderLength, 4), Words({0}));
    // The holder is stored once, under its factory name, with its "long" count block.
    const std::string factory = "class zelvo::kandrel::GameHolder";
    EXPECT_NE(head.find(factory), std::string::npos);
    EXPECT_EQ(head.find(factory), head.rfind(factory));
    EXPECT_NE(head.find("long"), std::string::npos);
    // The count block ends the reference: four bytes holding 0, whatever the holder's use count.
    EXPECT_EQ(head.substr(head.size() - 8), Words({4, 0}));
    EXPECT_EQ(bytes.substr(head.size()), tail);

    GameFile file(folder, nullptr, level_kinds());
    ASSERT_TRUE(file.load(kAdventure));
    Game& game = *file.game();
    EXPECT_EQ(game.holder()->game(), &game);
    EXPECT_EQ(game.opened_items(), (std::set<std::string>{"grandma_home", "prehistory"}));
    EXPECT_EQ(game.stat().points(), 120);
    EXPECT_EQ(game.stat().gold(), 7);
    EXPECT_EQ(game.stat().play_time(), 1.5f);
    EXPECT_TRUE(game.catalog().is_enabled("cut"));
    EXPECT_EQ(game.lives().count(), 3);
    EXPECT_EQ(game.levels_won("prehistory"), 2);
    EXPECT_EQ(game.map_position().x, -40);
    EXPECT_EQ(game.map_position().y, 75);
    EXPECT_TRUE(game.shop_news());
    EXPECT_EQ(game.level(), nullptr);
    // Written again, the game gives the same file.
    ASSERT_TRUE(file.save());
    EXPECT_EQ(ReadFileBytes(GameFile::path(folder, kAdventure)), bytes);
}

TEST(GameFile, AMissingFileLoadsNothingAndLeavesNothing) {
    const std::string folder = MakeTempDir();
    GameFile file(folder, nullptr, level_kinds());
    EXPECT_FALSE(file.exists(kAdventure));
    EXPECT_FALSE(file.load(kAdventure));
    EXPECT_FALSE(file.has_game());
    EXPECT_FALSE(zelvo::file_exists(GameFile::path(folder, kAdventure)));
    EXPECT_FALSE(zelvo::file_exists(GameFile::damaged_path(folder, kAdventure)));
}

TEST(GameFile, ADamagedFileIsSetAsideWhole) {
    const std::string folder = MakeTempDir();
    const std::string good = SaveFixedState(folder);
    const std::string path = GameFile::path(folder, kAdventure);
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"header only", good.substr(0, zelvo::io::kStreamHeaderLength)},
        {"cut in the holder", good.substr(0, zelvo::io::kStreamHeaderLength + 10)},
        {"cut in the statistics", good.substr(0, good.size() - 60)},
        {"last byte missing", good.substr(0, good.size() - 1)},
        {"a huge set count", good.substr(0, good.size() - FixedStateTail().size()) + Str("root") +
                                 Str(kAdventure) + Str("root/adventure") + Words({0x7fffffff})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zelvo::delete_file(GameFile::damaged_path(folder, kAdventure));
        WriteFileBytes(path, c.bytes);
        GameFile file(folder, nullptr, level_kinds());
        EXPECT_FALSE(file.load(kAdventure));
        EXPECT_EQ(file.unread(), GameFile::Unread::kDamaged);
        EXPECT_FALSE(file.has_game());
        EXPECT_FALSE(zelvo::file_exists(path));
        EXPECT_EQ(ReadFileBytes(GameFile::damaged_path(folder, kAdventure)), c.bytes);
    }
}

// Only what was read can be damaged: a file the system does not open or read may be whole and
// stays where it is; one far larger than any game is damage, refused before it is read.
TEST(GameFile, AFileThatCannotBeOpenedStaysAndAnOversizedOneIsSetAside) {
    struct Disarm {
        ~Disarm() { platform::ClearFileFaults(); }
    } disarm;
    const std::string folder = MakeTempDir();
    const std::string good = SaveFixedState(folder);
    const std::string path = GameFile::path(folder, kAdventure);
    for (const platform::FileFault fault : {platform::FileFault::Open, platform::FileFault::Read}) {
        platform::InjectFileFault(fault, path, fault == platform::FileFault::Open ? EACCES : EIO);
        GameFile file(folder, nullptr, level_kinds());
        EXPECT_FALSE(file.load(kAdventure));
        EXPECT_TRUE(file.unopened());
        EXPECT_FALSE(file.has_game());
        EXPECT_EQ(ReadFileBytes(path), good);
        EXPECT_FALSE(zelvo::file_exists(GameFile::damaged_path(folder, kAdventure)));
    }
    constexpr size_t kBound = 16 << 20;
    std::string padded = good;
    padded.resize(kBound, '\0');
    WriteFileBytes(path, padded);
    {
        GameFile file(folder, nullptr, level_kinds());
        EXPECT_TRUE(file.load(kAdventure));
    }
    padded.push_back('\0');
    WriteFileBytes(path, padded);
    GameFile file(folder, nullptr, level_kinds());
    EXPECT_FALSE(file.load(kAdventure));
    EXPECT_FALSE(file.unopened());
    EXPECT_FALSE(zelvo::file_exists(path));
    EXPECT_EQ(platform::FileSize(GameFile::damaged_path(folder, kAdventure)),
              static_cast<int64_t>(kBound + 1));
}

// A damaged file that cannot be moved aside is still the saved game: it stays whole where it is,
// the load says so, and a file kept from an earlier damage is not lost to the failed move.
TEST(GameFile, ADamagedFileThatCannotBeMovedAsideStaysAndSaysSo) {
    const std::string damaged = "not a game";
    const std::string older = "an older damaged game";
    for (const bool kept_name_is_folder : {true, false}) {
        SCOPED_TRACE(kept_name_is_folder ? "its kept name is a folder with a file"
                                         : "it is held open for writing");
        const std::string folder = MakeTempDir();
        const std::string path = GameFile::path(folder, kAdventure);
        const std::string kept = GameFile::damaged_path(folder, kAdventure);
        WriteFileBytes(path, damaged);
        platform::NativeFile writer;
        if (kept_name_is_folder) {
            ASSERT_TRUE(platform::CreateDirectory(kept));
            WriteFileBytes(kept + "/note", older);
        } else {
            WriteFileBytes(kept, older);
            ASSERT_TRUE(
                writer.Open(path, platform::FileAccess::Write, platform::FileCreation::OpenExisting, false));
        }
        GameFile file(folder, nullptr, level_kinds());
        EXPECT_FALSE(file.load(kAdventure));
        writer.Close();
        EXPECT_EQ(file.unread(), GameFile::Unread::kDamagedUnmoved);
        EXPECT_FALSE(file.has_game());
        EXPECT_EQ(ReadFileBytes(path), damaged);
        EXPECT_EQ(ReadFileBytes(kept_name_is_folder ? kept + "/note" : kept), older);
    }
}

TEST(GameFile, ASavedLevelThatCannotBeRestoredKeepsTheGame) {
    const std::string folder = MakeTempDir();
    std::string bytes = SaveFixedState(folder);
    bytes.back() = '\1';  // a level follows
    bytes += Str("prehistory") + Words({0});
    WriteFileBytes(GameFile::path(folder, kAdventure), bytes);
    GameFile file(folder, nullptr, level_kinds());
    ASSERT_TRUE(file.load(kAdventure));
    EXPECT_EQ(file.game()->level(), nullptr);
    EXPECT_EQ(file.game()->levels_won("prehistory"), 2);
    EXPECT_TRUE(zelvo::file_exists(GameFile::path(folder, kAdventure)));
}

TEST(GameFile, SavingWritesNothingWhenNotSaveableOrWithoutGame) {
    const std::string folder = MakeTempDir();
    const std::string old = SaveFixedState(folder);
    GameFile file(folder, nullptr, level_kinds());
    EXPECT_FALSE(file.save());
    file.create(kAdventure);
    file.game()->set_saveable(false);
    EXPECT_FALSE(file.save());
    EXPECT_EQ(ReadFileBytes(GameFile::path(folder, kAdventure)), old);
    file.discard();
    EXPECT_FALSE(file.has_game());
    EXPECT_FALSE(zelvo::file_exists(GameFile::path(folder, kAdventure)));
}

TEST(GameFile, AFullDiskKeepsTheOldSave) {
    const std::string folder = MakeTempDir();
    const std::string old = SaveFixedState(folder);
    GameFile file(folder, nullptr, level_kinds());
    file.create(kAdventure);
    for (int i = 0; i < 200; ++i) file.game()->open_item("item number " + std::to_string(i));
    const int status = InChild([&] {
        const rlimit limit{64, 64};
        setrlimit(RLIMIT_FSIZE, &limit);
        return file.save() ? 1 : 0;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadFileBytes(GameFile::path(folder, kAdventure)), old);
}

TEST(GameFile, AReadOnlyFileOrFolderKeepsTheOldSave) {
    const std::string folder = MakeTempDir();
    const std::string old = SaveFixedState(folder);
    const std::string path = GameFile::path(folder, kAdventure);
    GameFile file(folder, nullptr, level_kinds());
    file.create(kAdventure);
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    EXPECT_FALSE(file.save());
    EXPECT_EQ(ReadFileBytes(path), old);
    ASSERT_EQ(chmod(path.c_str(), 0644), 0);
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    if (geteuid() == 0) {
        // Permissions do not stop the superuser: save as an ordinary user, who may pass through
        // the test's folders but write in none of them.
        constexpr uid_t kNobody = 65534;
        ASSERT_EQ(chmod(kandrel::test::TempRoot().c_str(), 0711), 0);
        const int status = InChild([&] {
            if (setuid(kNobody) != 0) return 2;
            return file.save() ? 1 : 0;
        });
        chmod(kandrel::test::TempRoot().c_str(), 0700);
        EXPECT_EQ(status, 0);
    } else {
        EXPECT_FALSE(file.save());
    }
    chmod(folder.c_str(), 0755);
    EXPECT_EQ(ReadFileBytes(path), old);
}

TEST(GameFile, AWriterKilledWhileSavingLeavesTheOldOrTheNewFile) {
    const std::string folder = MakeTempDir();
    const std::string path = GameFile::path(folder, kAdventure);
    GameFile file(folder, nullptr, level_kinds());
    file.create(kAdventure);
    file.game()->close_item("all");  // the two states the writer alternates between
    for (int i = 0; i < 2000; ++i) file.game()->open_item("item number " + std::to_string(i));
    ASSERT_TRUE(file.save());
    const std::string with_items = ReadFileBytes(path);
    file.game()->close_item("all");
    ASSERT_TRUE(file.save());
    const std::string without_items = ReadFileBytes(path);
    std::mt19937 random(25);
    for (int round = 0; round < 40; ++round) {
        const pid_t child = ::fork();
        if (child == 0) {
            // Alternates the two games as fast as it can until it is killed.
            for (int i = 0;; ++i) {
                if (i % 2 == 0)
                    for (int k = 0; k < 2000; ++k) file.game()->open_item("item number " + std::to_string(k));
                else
                    file.game()->close_item("all");
                file.save();
            }
        }
        usleep(std::uniform_int_distribution<int>(200, 5000)(random));
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        const std::string now = ReadFileBytes(path);
        ASSERT_TRUE(now == with_items || now == without_items)
            << "round " << round << ", " << now.size() << " bytes";
    }
    // A later save clears what the killed writers left.
    ASSERT_TRUE(file.save());
    std::vector<platform::DirEntry> entries;
    platform::ListDirectory(folder, entries);
    EXPECT_EQ(entries.size(), 1u);
}

TEST(Game, ItemsCountersAndPlayTime) {
    Game game("root", kAdventure, nullptr, level_kinds());
    game.open_item("a");
    game.open_item("b");
    game.close_item("a");
    EXPECT_FALSE(game.is_open("a"));
    EXPECT_TRUE(game.is_open("b"));
    game.open_item("c");
    game.close_item("all");
    EXPECT_TRUE(game.opened_items().empty());

    EXPECT_EQ(game.levels_won("meadow"), 0);
    for (int won = 1; won <= 3; ++won) EXPECT_EQ(game.count_level_won("meadow"), won);
    EXPECT_EQ(game.levels_won("meadow"), 3);

    game.tick(0.5f);
    game.set_tutorial_pause(true);
    game.tick(2.0f);
    game.clear_tutorial_pause();
    game.tick(0.25f);
    EXPECT_EQ(game.stat().play_time(), 0.75f);
}

namespace {

// The program's levels file with one location of one clear web level on a 3 x 2 board, removed
// when the test ends.
struct WebLevelsFile {
    WebLevelsFile() {
        zelvo::make_directories(levels_xml_path());
        WriteFileBytes(levels_xml_path(),
                       "<?xml version=\"1.0\"?>\n<root>\n"
                       "<boards><small width=\"3\" height=\"2\" cells=\"1,1,1,1,1,1\" position=\"100 50\" "
                       "dimensions=\"400 300\"/></boards>\n"
                       "<adventure board=\"small\" flowers_count=\"8\" flowers_set=\"test\" "
                       "skin_size_set=\"test_size\" percent=\"1\" dead_limit=\"3\" turns_to_ill=\"6\">\n"
                       " <meadow><l mode=\"clear_web\"/></meadow>\n"
                       "</adventure>\n</root>\n");
    }
    ~WebLevelsFile() { zelvo::delete_file(levels_xml_path()); }
    kandrel::test::LevelSkin skin;
};

template <class Part>
std::string BytesOf(const Part& part) {
    kandrel::test::MemoryOut out;
    part.write(out.out);
    return out.bytes();
}

}  // namespace

TEST(GameFile, AGameWithItsLevelInProgressKeepsTheByteLayout) {
    platform::CSrand(9);
    WebLevelsFile levels;
    const std::string folder = MakeTempDir();
    std::string bytes;
    std::string level_record;
    {
        GameFile file(folder, nullptr, level_kinds());
        file.create(kAdventure);
        Game& game = *file.game();
        FillFixedState(game);
        ASSERT_TRUE(game.start_level("meadow", 0));
        Level& level = *game.level();
        level.cells() = kandrel::test::GridFromPicture("0B 1B 2B\n 3B 4B 5B");
        level.stat().add_points(45);
        level.stat().add_turn();
        ASSERT_TRUE(file.save());
        bytes = ReadFileBytes(GameFile::path(folder, kAdventure));
        level_record = Words({0}) +  // the clearing level's version
                       Words({0}) +  // the level's version
                       BytesOf(level.cells()) + BytesOf(level.combs_manager()) +
                       Words({0, 45, 0, 1, 0, 0, 0}) +                    // the level's statistics
                       BytesOf(level.butterflies()) + Words({0, 6, 0}) +  // dead, turns to ill, rotated
                       std::string(1, '\0') +                             // no buyers
                       Words({6, 6}) +                                    // webs remaining, at the start
                       Words({0, 8, 0, 1, 2, 3, 4, 5, 6, 7});             // the generator's kinds
    }
    std::string tail = FixedStateTail();
    tail.resize(tail.size() - 5);
    tail.back() = '\0';  // no shop news
    tail += Words({0}) + '\1' + Str("meadow") + Words({0}) + level_record;
    ASSERT_GT(bytes.size(), tail.size());
    EXPECT_EQ(bytes.substr(bytes.size() - tail.size()), tail);

    GameFile file(folder, nullptr, level_kinds());
    ASSERT_TRUE(file.load(kAdventure));
    auto* web = dynamic_cast<ClearWebLevel*>(file.game()->level());
    ASSERT_NE(web, nullptr);
    EXPECT_EQ(kandrel::test::PictureOf(web->cells()), "0B 1B 2B\n 3B 4B 5B\n");
    EXPECT_EQ(web->remaining(), 6);
    EXPECT_EQ(web->stat().points(), 45);
    EXPECT_EQ(web->location_name(), "meadow");
    ASSERT_TRUE(file.save());
    EXPECT_EQ(ReadFileBytes(GameFile::path(folder, kAdventure)), bytes);
}

TEST(GameFile, ASavedLevelThatDoesNotFitItsBoardSetsTheFileAside) {
    platform::CSrand(9);
    WebLevelsFile levels;
    const std::string folder = MakeTempDir();
    {
        GameFile file(folder, nullptr, level_kinds());
        file.create(kAdventure);
        ASSERT_TRUE(file.game()->start_level("meadow", 0));
        file.game()->level()->cells() = kandrel::test::GridFromPicture("0B 1B 2B 3\n 3B 4B 5B 6");
        ASSERT_TRUE(file.save());
    }
    GameFile file(folder, nullptr, level_kinds());
    EXPECT_FALSE(file.load(kAdventure));
    EXPECT_FALSE(file.has_game());
    EXPECT_TRUE(zelvo::file_exists(GameFile::damaged_path(folder, kAdventure)));
}

TEST(GameFile, ANewAdventureOpensTheMapAtItsFirstItem) {
    GameFile file(MakeTempDir(), nullptr, level_kinds());
    file.create(kAdventure);
    EXPECT_EQ(file.game()->opened_items(), (std::set<std::string>{"prehistory"}));
    file.create("survival");
    EXPECT_TRUE(file.game()->opened_items().empty());
}

// The name chooses where the game's scores are written and the path which levels it plays: a
// file that claims another game, or a place outside the game's own, is set aside.
TEST(GameFile, AFileOfAnotherNameOrLevelsNodeIsSetAside) {
    const std::string folder = MakeTempDir();
    const std::string good = SaveFixedState(folder);
    const std::string place = Str("root") + Str(kAdventure) + Str("root/adventure");
    const size_t at = good.find(place);
    ASSERT_NE(at, std::string::npos);
    const std::string path = GameFile::path(folder, kAdventure);
    const std::string places[] = {
        Str("root") + Str("../../x") + Str("root/../../x"),
        Str("root") + Str("survival") + Str("root/survival"),
        Str("root") + Str(kAdventure) + Str("root/survival"),
        Str("root") + Str(kAdventure) + Str("root/adventure/meadow"),
        Str("other") + Str(kAdventure) + Str("other/adventure"),
    };
    for (const std::string& other : places) {
        SCOPED_TRACE(other);
        const std::string bytes = good.substr(0, at) + other + good.substr(at + place.size());
        WriteFileBytes(path, bytes);
        GameFile file(folder, nullptr, level_kinds());
        EXPECT_FALSE(file.load(kAdventure));
        EXPECT_FALSE(zelvo::file_exists(path));
        EXPECT_EQ(ReadFileBytes(GameFile::damaged_path(folder, kAdventure)), bytes);
    }
    // The same file read under its own name loads.
    WriteFileBytes(path, good);
    GameFile file(folder, nullptr, level_kinds());
    EXPECT_TRUE(file.load(kAdventure));
}

// Each value out of its range fails the read as damage: a play time that is no finite count of
// seconds from 0.
TEST(GameFile, AValueOutOfItsRangeSetsTheFileAside) {
    const std::string folder = MakeTempDir();
    const std::string good = SaveFixedState(folder);
    const std::string tail = FixedStateTail();
    const std::string head = good.substr(0, good.size() - tail.size());
    const float play_time = 1.5f;
    const std::string time_bytes(reinterpret_cast<const char*>(&play_time), 4);
    const std::string lives = Words({0, 3});
    const auto with = [&](const std::string& from, const std::string& to) {
        std::string changed = tail;
        changed.replace(changed.find(from), from.size(), to);
        return head + changed;
    };
    const auto float_bytes = [](float value) {
        return std::string(reinterpret_cast<const char*>(&value), 4);
    };
    const std::string path = GameFile::path(folder, kAdventure);
    struct Case {
        const char* name;
        std::string bytes;
        bool loads;
    } cases[] = {
        {"no play time", with(time_bytes, float_bytes(0.0f)), true},
        {"a long play time", with(time_bytes, float_bytes(3.0e7f)), true},
        {"no lives", with(lives, Words({0, 0})), true},
        {"many lives", with(lives, Words({0, 1000})), true},
        {"nan play time", with(time_bytes, float_bytes(std::numeric_limits<float>::quiet_NaN())), false},
        {"endless play time", with(time_bytes, float_bytes(std::numeric_limits<float>::infinity())), false},
        {"negative play time", with(time_bytes, float_bytes(-1.0f)), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zelvo::delete_file(GameFile::damaged_path(folder, kAdventure));
        WriteFileBytes(path, c.bytes);
        GameFile file(folder, nullptr, level_kinds());
        EXPECT_EQ(file.load(kAdventure), c.loads);
        EXPECT_EQ(zelvo::file_exists(GameFile::damaged_path(folder, kAdventure)), !c.loads);
    }
}

// A game whose levels give it no lives, lost and saved on its game-over screen, stores -1; one
// continued from there and lost again goes lower. Whatever the count, it reads back.
TEST(GameFile, EveryLivesCountTheGameWritesReadsBack) {
    constexpr int32_t kLowest = std::numeric_limits<int32_t>::min();
    const struct {
        int32_t start;
        int32_t saved;
    } cases[] = {{0, -1}, {-1, -2}, {3, 2}, {kLowest, kLowest}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        const std::string folder = MakeTempDir();
        {
            GameFile file(folder, nullptr, level_kinds());
            file.create(kAdventure);
            ASSERT_TRUE(file.has_game());
            file.game()->lives().set_count(c.start);
            file.game()->lives().lose_one();
            ASSERT_TRUE(file.save());
        }
        GameFile file(folder, nullptr, level_kinds());
        ASSERT_TRUE(file.load(kAdventure));
        EXPECT_EQ(file.game()->lives().count(), c.saved);
        EXPECT_FALSE(zelvo::file_exists(GameFile::damaged_path(folder, kAdventure)));
    }
}

// A grid stored with its sizes but no cells could never be drawn. The gathering level reads
// nothing of its cells itself, so only the level's own check stops it.
TEST(GameFile, ASavedLevelWithAnEmptyGridSetsTheFileAside) {
    platform::CSrand(9);
    WebLevelsFile levels;
    std::string text = ReadFileBytes(levels_xml_path());
    text.replace(text.find("clear_web"), 9, "gather_flowers");
    WriteFileBytes(levels_xml_path(), text);
    const std::string folder = MakeTempDir();
    CellGrid empty;
    kandrel::test::MemoryIn sizes_only(Words({0, 0, 3, 2}));
    empty.read(sizes_only.in);
    ASSERT_TRUE(sizes_only.in.good());
    ASSERT_EQ(empty.width(), 3);
    ASSERT_EQ(empty.size(), 0);
    {
        GameFile file(folder, nullptr, level_kinds());
        file.create(kAdventure);
        ASSERT_TRUE(file.game()->start_level("meadow", 0));
        file.game()->level()->cells() = empty;
        ASSERT_TRUE(file.save());
    }
    const std::string bytes = ReadFileBytes(GameFile::path(folder, kAdventure));
    GameFile file(folder, nullptr, level_kinds());
    EXPECT_FALSE(file.load(kAdventure));
    EXPECT_EQ(ReadFileBytes(GameFile::damaged_path(folder, kAdventure)), bytes);
}

// A levels file naming a skin set the skin lacks: the level cannot be built, the game goes on
// between levels and its save stays where it is.
TEST(GameFile, ALevelThatCannotBeBuiltLeavesTheSaveSound) {
    platform::CSrand(9);
    WebLevelsFile levels;
    const std::string folder = MakeTempDir();
    {
        GameFile file(folder, nullptr, level_kinds());
        file.create(kAdventure);
        FillFixedState(*file.game());
        ASSERT_TRUE(file.game()->start_level("meadow", 0));
        ASSERT_TRUE(file.save());
    }
    std::string text = ReadFileBytes(levels_xml_path());
    text.replace(text.find("flowers_set=\"test\""), 18, "flowers_set=\"none\"");
    WriteFileBytes(levels_xml_path(), text);
    GameFile file(folder, nullptr, level_kinds());
    ASSERT_TRUE(file.load(kAdventure));
    EXPECT_EQ(file.game()->level(), nullptr);
    EXPECT_EQ(file.game()->levels_won("prehistory"), 2);
    EXPECT_TRUE(zelvo::file_exists(GameFile::path(folder, kAdventure)));
    EXPECT_FALSE(zelvo::file_exists(GameFile::damaged_path(folder, kAdventure)));
    EXPECT_FALSE(file.game()->start_level("meadow", 0));
    EXPECT_EQ(file.game()->level(), nullptr);
}
