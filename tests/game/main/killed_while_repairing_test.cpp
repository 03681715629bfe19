// The real program started on a damaged player list and killed at each rename of the list's
// repair, and once the repair is done: the players must be findable at every moment, through the
// list, or through their folders when the list is gone.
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
#include "game/app/User.h"
#include "game/app/UserList.h"
#include "program_run.h"
#include "support/test_env.h"

namespace kandrel::test {
namespace {

namespace fs = std::filesystem;

// The user selection waits there: three players and none was the last.
constexpr const char* kSelectionLine = "SelectUserScreen::on_activated";
const std::set<std::string> kListedPlayers = {"Ann", "Bob", "Cid"};
// On a loaded machine the logos alone have taken 30 s.
constexpr int kRepairRunPolls = static_cast<int>(std::chrono::seconds(60) / kPoll);
constexpr const char* kTempMarkOfList = "users.id.tmp";

std::string ProfilesOf(const std::string& program) {
    return DataHome(program) + "/Zelvanor/Kandrel/profiles";
}
std::string ListOf(const std::string& program) { return ProfilesOf(program) + "/users.id"; }

// Fresh user folders with three saved players whose list lost its last bytes; the damaged bytes.
std::string WithDamagedList(const std::string& program) {
    for (const std::string& home : {ConfigHome(program), DataHome(program)}) {
        fs::remove_all(home);
        fs::create_directories(home);
    }
    {
        zelvo::kandrel::UserList list(ProfilesOf(program));
        for (const std::string& name : kListedPlayers) EXPECT_TRUE(list.save_user(*list.create_user(name)));
    }
    std::string bytes = ReadFileBytes(ListOf(program));
    bytes.resize(bytes.size() - 3);
    WriteFileBytes(ListOf(program), bytes);
    return bytes;
}

// The preloaded rename library with its settings; a sanitizer runtime would refuse to come after it.
Environment WithRenameLibrary(const std::string& name, const std::string& value) {
    const char* asan = std::getenv("ASAN_OPTIONS");
    const std::string options = asan && *asan ? std::string(asan) + ":" : "";
    return {{"LD_PRELOAD", KANDREL_RENAME_RECORDER},
            {name, value},
            {"ASAN_OPTIONS", options + "verify_asan_link_order=0"}};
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

// The targets of the program's renames up to its user selection, in order.
std::vector<std::string> RenameTargets(const std::string& program) {
    const std::string record = MakeTempDir("repair-renames");
    EXPECT_FALSE(RunUntilKilledOrSelecting(program, WithRenameLibrary("KANDREL_RENAME_RECORD", record)));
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

bool HasListTemporary(const std::string& program) {
    for (const auto& entry : fs::directory_iterator(ProfilesOf(program)))
        if (entry.path().filename().string().rfind(kTempMarkOfList, 0) == 0) return true;
    return false;
}

TEST(KilledWhileRepairing, ThePlayersStayFindableAtEachRenameOfTheListsRepair) {
    const std::string program = CopyOfProgramFolder();
    const std::string list = fs::path(ListOf(program)).lexically_normal().string();
    const std::string kept = list + ".bad";
    WithDamagedList(program);
    const std::vector<std::string> targets = RenameTargets(program);
    ASSERT_FALSE(HasFailure());
    // The damaged list goes aside, then the repaired one takes its place.
    const auto aside = std::find(targets.begin(), targets.end(), kept);
    ASSERT_NE(aside, targets.end()) << "no repair";
    ASSERT_NE(aside + 1, targets.end());
    ASSERT_EQ(*(aside + 1), list);
    const int first = static_cast<int>(aside - targets.begin()) + 1;

    // Before each of the two renames, and after both.
    for (int at = first; at <= first + 2; ++at) {
        SCOPED_TRACE("killed before rename " + std::to_string(at));
        const std::string damaged = WithDamagedList(program);
        const bool ended = RunUntilKilledOrSelecting(
            program, WithRenameLibrary("KANDREL_KILL_AT_RENAME", std::to_string(at)));
        if (at < first + 2) {
            EXPECT_TRUE(ended) << "not killed at its rename";
        }
        if (at == first) {
            EXPECT_EQ(ReadFileBytes(list), damaged);
            EXPECT_FALSE(fs::exists(kept));
        } else {
            EXPECT_EQ(ReadFileBytes(kept), damaged);
            EXPECT_EQ(fs::exists(list), at == first + 2);
        }
        // The repaired list was whole before the damaged one went aside.
        EXPECT_EQ(HasListTemporary(program), at < first + 2);

        // The next start finds every player, each with its own profile.
        zelvo::kandrel::UserList next(ProfilesOf(program));
        EXPECT_EQ(next.names(), kListedPlayers);
        for (const std::string& name : kListedPlayers) {
            const auto user = next.load_user(name);
            ASSERT_NE(user, nullptr) << name;
            EXPECT_FALSE(fs::exists(user->folder() + "/user.dat.bad")) << name;
        }
        EXPECT_EQ(zelvo::kandrel::UserList(ProfilesOf(program)).names(), kListedPlayers)
            << "the list was written";
    }
}

}  // namespace
}  // namespace kandrel::test
