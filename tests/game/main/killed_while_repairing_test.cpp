// The real program started on a damaged player list and killed before each rename of its start,
// from the first one into the profiles folder through one past the list's own, and once in the
// user selection: the list must be there at every moment, and the next start must list every
// player in the folder the list named, whether its profile reads or not.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "entry_fixture.h"
#include "game/app/SavedFile.h"
#include "game/app/User.h"
#include "game/app/UserList.h"
#include "program_run.h"
#include "support/test_env.h"
#include "zelvo/stream.h"

namespace kandrel::test {
namespace {

namespace fs = std::filesystem;

// The user selection waits there: several players and none was the last.
constexpr const char* kSelectionLine = "SelectUserScreen::on_activated";
// On a loaded machine the logos alone have taken 30 s.
constexpr int kRepairRunPolls = static_cast<int>(std::chrono::seconds(60) / kPoll);

enum class Profile { kReads, kDamaged, kNotWrittenYet };
struct ListedPlayer {
    const char* name;
    int folder;
    Profile profile;
};
// The list's entries in order. Dan was made just before the start: listed, his folder made, his
// profile not written yet. The damage cuts Bob's entry, the last; his profile still names him.
constexpr ListedPlayer kListed[] = {{"Zoe", 0, Profile::kReads},
                                    {"Cat", 2, Profile::kDamaged},
                                    {"Dan", 3, Profile::kNotWrittenYet},
                                    {"Bob", 1, Profile::kReads}};
constexpr const ListedPlayer& kCat = kListed[1];
constexpr int32_t kListsNextNumber = 4;
constexpr int kCutBytes = 3;
constexpr const char* kCatsGameFile = "/adventure.game";
constexpr const char* kCatsGame = "Cat's adventure";
constexpr const char* kCatsProfile = "damaged";

std::set<std::string> ListedNames() {
    std::set<std::string> names;
    for (const ListedPlayer& player : kListed) names.insert(player.name);
    return names;
}

std::string ProfilesOf(const std::string& program) {
    return fs::path(DataHome(program) + "/Zelvanor/Kandrel/profiles").lexically_normal().string();
}
std::string FolderOf(const std::string& profiles, int number) {
    return profiles + "/" + std::to_string(number);
}
std::string SetAsideList(const std::string& profiles) { return profiles + "/users.id.bad"; }

void WriteWholeList(const std::string& profiles) {
    ASSERT_TRUE(zelvo::kandrel::write_stream_file(profiles + "/users.id", [&](zelvo::io::OStream& out) {
        out.write_int32(kListsNextNumber);
        out.write_int32(static_cast<int32_t>(std::size(kListed)));
        for (const ListedPlayer& player : kListed) {
            const std::string folder = FolderOf(profiles, player.folder);
            out.write_string(player.name);
            out.write_string(folder);
            out.write_string(folder + "/user.dat");
        }
    }));
}

// The players' folders in a fresh profiles folder, and their list with its last bytes cut; the
// damaged list's bytes.
std::string WithDamagedList(const std::string& profiles) {
    fs::remove_all(profiles);
    for (const ListedPlayer& player : kListed) fs::create_directories(FolderOf(profiles, player.folder));
    WriteWholeList(profiles);
    {
        zelvo::kandrel::UserList list(profiles);
        for (const ListedPlayer& player : kListed)
            if (player.profile == Profile::kReads) {
                EXPECT_TRUE(list.save_user(zelvo::kandrel::User(player.name))) << player.name;
            }
    }
    const std::string cats = FolderOf(profiles, kCat.folder);
    WriteFileBytes(cats + "/user.dat", kCatsProfile);
    WriteFileBytes(cats + kCatsGameFile, kCatsGame);
    std::string bytes = ReadFileBytes(profiles + "/users.id");
    bytes.resize(bytes.size() - kCutBytes);
    WriteFileBytes(profiles + "/users.id", bytes);
    return bytes;
}

// A start over the profiles folder lists every player, each loading from the folder the list
// named, Cat's saved game still in hers; and the list it leaves says the same.
void ExpectEveryPlayerInItsFolder(const std::string& profiles) {
    zelvo::kandrel::UserList next(profiles);
    EXPECT_EQ(next.names(), ListedNames());
    for (const ListedPlayer& player : kListed) {
        const auto user = next.load_user(player.name);
        if (!user) {
            ADD_FAILURE() << player.name << " does not load";
            continue;
        }
        EXPECT_EQ(fs::path(user->folder()).lexically_normal().string(), FolderOf(profiles, player.folder))
            << player.name;
        if (player.profile == Profile::kReads) {
            EXPECT_FALSE(fs::exists(user->folder() + "/user.dat.bad")) << player.name << "'s profile read";
        }
    }
    EXPECT_EQ(ReadFileBytes(FolderOf(profiles, kCat.folder) + kCatsGameFile), kCatsGame);
    EXPECT_EQ(zelvo::kandrel::UserList(profiles).names(), ListedNames()) << "the list left";
}

// The preloaded rename library with its settings; a sanitizer runtime would refuse to come after it.
Environment WithRenameLibrary(const Environment& settings) {
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string options = asan && *asan ? std::string(asan) + ":" : "";
    Environment environment = {{"LD_PRELOAD", KANDREL_RENAME_RECORDER},
                               {"ASAN_OPTIONS", options + "verify_asan_link_order=0"}};
    environment.insert(environment.end(), settings.begin(), settings.end());
    return environment;
}

// Runs the program until it ends (killed at its rename) or waits in the user selection, where it
// is killed. True when it ended by itself.
bool RunUntilKilledOrSelecting(const std::string& program, const Environment& environment) {
    fs::remove(LogPath(program));
    const pid_t child = StartProgram(program, {}, "headless", environment);
    int status = 0;
    for (int i = 0; i < kRepairRunPolls; ++i) {
        if (waitpid(child, &status, WNOHANG) == child) return true;
        if (LogHas(program, kSelectionLine)) break;
        std::this_thread::sleep_for(kPoll);
    }
    EXPECT_TRUE(LogHas(program, kSelectionLine)) << ReadFileBytes(program + "/output.txt");
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return false;
}

// The targets of the renames the recorder saw, in order; a kill's last is the one it stopped.
std::vector<std::string> RecordedTargets(const std::string& record) {
    std::map<int, std::string> by_serial;
    for (const auto& entry : fs::directory_iterator(record)) {
        const std::string bytes = ReadFileBytes(entry.path().string());
        by_serial[std::stoi(entry.path().filename().string())] =
            fs::path(bytes.substr(0, bytes.find('\n'))).lexically_normal().string();
    }
    std::vector<std::string> targets;
    for (const auto& [serial, target] : by_serial) targets.push_back(target);
    return targets;
}

bool InFolder(const std::string& path, const std::string& folder) { return path.rfind(folder + "/", 0) == 0; }

// After a kill the list is there, and a list set aside is the damaged one.
void ExpectListsAfterKill(const std::string& profiles, const std::string& damaged) {
    EXPECT_TRUE(fs::exists(profiles + "/users.id")) << "no list";
    if (fs::exists(SetAsideList(profiles))) {
        EXPECT_EQ(ReadFileBytes(SetAsideList(profiles)), damaged);
    }
}

TEST(KilledWhileRepairing, EveryPlayerStaysListedAtEachRenameOfTheStart) {
    const std::string program = CopyOfProgramFolder();
    const std::string profiles = ProfilesOf(program);
    const std::string list = profiles + "/users.id";
    const auto fresh_start = [&] {
        for (const std::string& home : {ConfigHome(program), DataHome(program)}) fs::remove_all(home);
        fs::create_directories(ConfigHome(program));
        return WithDamagedList(profiles);
    };

    // A whole start, killed in the user selection, records the renames to kill at.
    std::vector<std::string> targets;
    {
        SCOPED_TRACE("killed in the user selection");
        const std::string damaged = fresh_start();
        const std::string record = MakeTempDir("repair-renames");
        ASSERT_FALSE(
            RunUntilKilledOrSelecting(program, WithRenameLibrary({{"KANDREL_RENAME_RECORD", record}})));
        targets = RecordedTargets(record);
        ExpectListsAfterKill(profiles, damaged);
        ExpectEveryPlayerInItsFolder(profiles);
    }
    const auto first = std::find_if(targets.begin(), targets.end(),
                                    [&](const std::string& target) { return InFolder(target, profiles); });
    const auto last_list = std::find(targets.rbegin(), targets.rend(), list);
    ASSERT_NE(last_list, targets.rend()) << "the list was not repaired";
    const size_t from = static_cast<size_t>(first - targets.begin()) + 1;
    // One past the list's last rename, unless that one is the selection's kill above.
    const size_t to = std::min(targets.size(), static_cast<size_t>(targets.rend() - last_list) + 1);

    for (size_t at = from; at <= to; ++at) {
        SCOPED_TRACE("killed before rename " + std::to_string(at) + " to " + targets[at - 1]);
        const std::string damaged = fresh_start();
        const std::string record = MakeTempDir("repair-renames");
        EXPECT_TRUE(RunUntilKilledOrSelecting(
            program, WithRenameLibrary({{"KANDREL_RENAME_RECORD", record},
                                        {"KANDREL_KILL_AT_RENAME", std::to_string(at)}})))
            << "not killed at its rename";
        const std::vector<std::string> seen = RecordedTargets(record);
        ASSERT_EQ(seen.size(), at);
        ASSERT_EQ(seen.back(), targets[at - 1]) << "another rename came there this time";
        ExpectListsAfterKill(profiles, damaged);
        ExpectEveryPlayerInItsFolder(profiles);
    }
}

// No list and the damaged one set aside, as a start killed while it repaired may leave them: the
// list set aside still names the players whose profile does not read.
TEST(KilledWhileRepairing, TheListSetAsideNamesThePlayersWhoseProfileDoesNotRead) {
    const std::string profiles = MakeTempDir("set-aside") + "/profiles";
    WithDamagedList(profiles);
    fs::rename(profiles + "/users.id", SetAsideList(profiles));
    ExpectEveryPlayerInItsFolder(profiles);
}

}  // namespace
}  // namespace kandrel::test
