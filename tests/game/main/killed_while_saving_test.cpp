// The real program killed while it saves. A demo recorded here (a new player, a survival level
// left for the main menu, the exit) is played by the program on the headless backend, whose
// virtual clock runs the replay at full speed. A watch on the player's folders sees each
// temporary file the program makes; the program is killed at a random one of them, a moment
// later. Every file the game keeps must then be one of the versions an uninterrupted run put in
// place, whole, each version holding what it must (a high-score table every row of its
// defaults), and the next start must sweep the dead run's temporary files and reach the main
// menu without setting any file aside.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/inotify.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "demo_run.h"
#include "entry_fixture.h"
#include "framework/plinth/ConfigStore.h"
#include "game/app/HighScoreTable.h"
#include "program_run.h"
#include "support/test_env.h"

namespace kandrel::test {
namespace {

namespace fs = std::filesystem;

#if defined(KANDREL_SANITIZED)
// A sanitized program starts several times slower: fewer kills keep the test within minutes.
constexpr int kKills = 8;
#else
constexpr int kKills = 40;
#endif
// Runs that end before their chosen moment do not count; a few more than the kills are allowed.
constexpr int kMostRuns = kKills + kKills / 2;
// After the temporary file appears: at once, while it is written, or after its rename.
constexpr int kMostDelayMicroseconds = 3000;
constexpr int kWatchPollMs = 20;
constexpr const char* kSurvivalOption = "debug/@survival_always_enabled";
constexpr const char* kTempMark = ".tmp";
// The main menu's survival button (skin "root/main_menu/survival" at 520, 280).
constexpr int kSurvivalX = 540, kSurvivalY = 290;
constexpr double kScreenLimitSeconds = 20;
// A replay takes seconds; one still running after this has lost its way. A sanitized program
// on a loaded machine has taken over a minute.
#if defined(KANDREL_SANITIZED)
constexpr auto kRunLimit = std::chrono::seconds(180);
#else
constexpr auto kRunLimit = std::chrono::seconds(60);
#endif
// A start after a kill gets as long: on a loaded machine the logos alone have taken 30 s.
constexpr int kRestartLimitPolls = static_cast<int>(kRunLimit / kPoll);
constexpr const char* kProfileFile = "user.dat";
constexpr const char* kTableExtension = ".hs";
constexpr const char* kDefaultScores = "/xml/en/default_scores_en.xml";
constexpr const char* kRecreated = "Recreate User";

// The versions each kept file (by its path below the run's home) had in an uninterrupted run.
using Versions = std::map<std::string, std::set<std::string>>;

bool IsTemporary(const std::string& name) { return name.find(kTempMark) != std::string::npos; }
// The log is appended to as the program goes; it is not a file the game reads back.
bool IsKept(const fs::path& path) {
    return !IsTemporary(path.filename().string()) && path.extension() != ".log";
}

// Bytes in hex, sixteen a line, for a failure's message.
std::string HexDump(const std::string& bytes) {
    constexpr size_t kPerLine = 16;
    std::string out;
    char cell[4];
    for (size_t at = 0; at < bytes.size(); ++at) {
        std::snprintf(cell, sizeof cell, "%02x", static_cast<unsigned char>(bytes[at]));
        out += cell;
        out += (at + 1) % kPerLine == 0 || at + 1 == bytes.size() ? '\n' : ' ';
    }
    return out;
}

// A file's unknown bytes beside every version the reference recorded for it.
std::string Unknown(const std::string& bytes, const std::set<std::string>& known) {
    std::string out = "found " + std::to_string(bytes.size()) + " bytes:\n" + HexDump(bytes);
    int number = 0;
    for (const std::string& version : known)
        out += "version " + std::to_string(++number) + ", " + std::to_string(version.size()) + " bytes:\n" +
               HexDump(version);
    return out;
}

// Watches the run's user folders, and each folder made below them, for files being made.
class FolderWatch {
public:
    explicit FolderWatch(const std::vector<std::string>& roots)
        : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        for (const std::string& root : roots) add_tree(root);
    }
    ~FolderWatch() { ::close(fd_); }
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // The temporary files made within the time; a new folder is watched at once.
    int wait(int timeout_ms) {
        int temporaries = 0;
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, timeout_ms) <= 0) return temporaries;
        alignas(inotify_event) char buffer[1 << 16];
        const ssize_t got = ::read(fd_, buffer, sizeof buffer);
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            const std::string name = event->len ? event->name : "";
            const auto folder = folders_.find(event->wd);
            if (folder == folders_.end() || name.empty()) continue;
            if (event->mask & IN_ISDIR)
                add_tree(folder->second + "/" + name);
            else if ((event->mask & IN_CREATE) && IsTemporary(name))
                ++temporaries;
        }
        return temporaries;
    }

private:
    void add_tree(const std::string& folder) {
        const int wd = inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_ONLYDIR);
        if (wd < 0) return;
        folders_[wd] = folder;
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(folder, error))
            if (entry.is_directory() && !entry.is_symlink()) add_tree(entry.path().string());
    }

    int fd_;
    std::map<int, std::string> folders_;
};

class KilledWhileSaving : public testing::Test {
protected:
    static void SetUpTestSuite() {
        demo_ = new std::string(MakeTempDir("demo") + "/save.dmo");
        RecordDemo(*demo_);
        program_ = new std::string(CopyOfProgramFolder());
        // The program's configuration offers the survival game as the recording's did.
        const std::string config = *program_ + "/config/kandrel.cfg.xml";
        std::string text = ReadFileBytes(config);
        const std::string off = "survival_always_enabled=\"false\"";
        ASSERT_NE(text.find(off), std::string::npos);
        text.replace(text.find(off), off.size(), "survival_always_enabled=\"true\"");
        WriteFileBytes(config, text);
    }
    static void TearDownTestSuite() {
        delete program_;
        delete demo_;
    }

    // A new player, the survival game's level and back to the main menu, then the exit: the
    // player list, the profile, the game with its level and the high scores are saved on the way.
    static void RecordDemo(const std::string& demo) {
        {
            DemoRun run(DemoRun::Mode::kRecord, demo);
            ScriptedPlayer& p = run.player();
            run.start_as_new_player();
            ASSERT_EQ(p.top_screen_name(), "MainMenuScreen");
            zelvo::plinth::config().set_bool(kSurvivalOption, true);
            p.click_at(kSurvivalX, kSurvivalY);
            ASSERT_TRUE(p.run_until([&] { return p.top_screen_name() == "GameScreen"; }, kScreenLimitSeconds))
                << p.top_screen_name();
            p.advance(3.0);
            p.press_key(zelvo::plinth::ScreenControl::kEscapeKey);
            ASSERT_TRUE(
                p.run_until([&] { return p.top_screen_name() == "GameMenuScreen"; }, kScreenLimitSeconds))
                << p.top_screen_name();
            p.advance(1.5);
            run.click_in_dialog("root/game_menu", "exit_game");
            ASSERT_TRUE(
                p.run_until([&] { return p.top_screen_name() == "MainMenuScreen"; }, kScreenLimitSeconds))
                << p.top_screen_name();
            p.advance(1.5);
            run.quit_through_the_menu();
            ASSERT_TRUE(run.app().mShuttingDown);
            zelvo::plinth::config().set_bool(kSurvivalOption, false);
        }
        DemoRun::empty_saved_folders();
    }

    // The run's user folders, emptied.
    static std::vector<std::string> FreshHomes() {
        std::vector<std::string> homes = {ConfigHome(*program_), DataHome(*program_)};
        for (const std::string& home : homes) {
            fs::remove_all(home);
            fs::create_directories(home);
        }
        return homes;
    }

    // Every kept file below the homes, by its path.
    static std::map<std::string, std::string> KeptFiles() {
        std::map<std::string, std::string> files;
        for (const std::string& home : {ConfigHome(*program_), DataHome(*program_)})
            for (const auto& entry : fs::recursive_directory_iterator(home))
                if (entry.is_regular_file() && IsKept(entry.path()))
                    files[entry.path().string()] = ReadFileBytes(entry.path().string());
        return files;
    }

    static std::vector<std::string> TemporaryFiles() {
        std::vector<std::string> found;
        for (const std::string& home : {ConfigHome(*program_), DataHome(*program_)})
            for (const auto& entry : fs::recursive_directory_iterator(home))
                if (IsTemporary(entry.path().filename().string())) found.push_back(entry.path().string());
        return found;
    }

    // A replay that has not ended in time is stopped and fails the test with what it wrote.
    static bool OutOfTime(std::chrono::steady_clock::time_point started, pid_t child) {
        if (std::chrono::steady_clock::now() - started < kRunLimit) return false;
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        ADD_FAILURE() << "the replay did not end in time\n"
                      << ReadFileBytes(*program_ + "/output.txt")
                      << (fs::exists(LogPath(*program_)) ? ReadFileBytes(LogPath(*program_)) : "no log");
        return true;
    }

    // The demo played through once with every file the program renames into place recorded: each
    // version any kept file had, taken from the saves themselves (a watch from outside wakes too
    // late for saves that follow one another closely). The temporary files it made.
    static int ReferenceRun(Versions& versions) {
        const std::string record = MakeTempDir("renames");
        FolderWatch watch(FreshHomes());
        const pid_t child =
            StartProgram(*program_, {"-play", "-demofile=" + *demo_}, "headless", Recording(record));
        const auto started = std::chrono::steady_clock::now();
        int temporaries = 0;
        int status = 0;
        while (waitpid(child, &status, WNOHANG) == 0) {
            if (OutOfTime(started, child)) return temporaries;
            temporaries += watch.wait(kWatchPollMs);
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << ReadFileBytes(*program_ + "/output.txt");
        AddRecordedVersions(record, versions);
        // A file written where it stands could be found half written after a kill.
        for (const auto& [path, bytes] : KeptFiles())
            EXPECT_EQ(versions[path].count(bytes), 1u) << path << " was not put in place by a rename";
        return temporaries;
    }

    // The environment that preloads the recorder, writing into the folder given. A sanitizer
    // runtime would refuse to come after the preloaded library.
    static Environment Recording(const std::string& folder) {
        const char* asan = std::getenv("ASAN_OPTIONS");
        std::string options = asan && *asan ? std::string(asan) + ":" : "";
        return {{"LD_PRELOAD", KANDREL_RENAME_RECORDER},
                {"KANDREL_RENAME_RECORD", folder},
                {"ASAN_OPTIONS", options + "verify_asan_link_order=0"}};
    }

    // Each record is the renamed file's target, a line end and the bytes put in place.
    static void AddRecordedVersions(const std::string& folder, Versions& versions) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string record = ReadFileBytes(entry.path().string());
            const size_t end = record.find('\n');
            ASSERT_NE(end, std::string::npos) << entry.path();
            versions[fs::path(record.substr(0, end)).lexically_normal().string()].insert(
                record.substr(end + 1));
        }
    }

    // Plays the demo until the given temporary file has been made, then kills the program after
    // the delay. False when the run ended first.
    static bool RunAndKill(int at_temporary, int delay_microseconds, pid_t& child) {
        FolderWatch watch(FreshHomes());
        child = StartProgram(*program_, {"-play", "-demofile=" + *demo_}, "headless");
        const auto started = std::chrono::steady_clock::now();
        int temporaries = 0;
        int status = 0;
        while (waitpid(child, &status, WNOHANG) == 0) {
            if (OutOfTime(started, child)) return false;
            temporaries += watch.wait(kWatchPollMs);
            if (temporaries < at_temporary) continue;
            std::this_thread::sleep_for(std::chrono::microseconds(delay_microseconds));
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return true;
        }
        return false;
    }

    // The program started again on what the killed run left, without a demo, up to its main menu.
    // A player listed before the profile's first save comes back as new, as the list has it; a
    // profile once written must read.
    static void ExpectNextStartContinues(pid_t killed, bool profile_written) {
        const std::vector<std::string> left = TemporaryFiles();
        // The killed run's log must not pass for the new one's.
        fs::remove(LogPath(*program_));
        const pid_t child = StartProgram(*program_, {}, "headless");
        bool menu = false;
        for (int i = 0; i < kRestartLimitPolls && !menu; ++i) {
            std::this_thread::sleep_for(kPoll);
            menu = LogHas(*program_, "MainMenuScreen::on_activated");
        }
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        const std::string log = ReadFileBytes(LogPath(*program_));
        EXPECT_TRUE(menu) << ReadFileBytes(*program_ + "/output.txt") << log;
        for (const char* damage : {"Damaged file", "Kept damaged file", "cannot be read"})
            EXPECT_EQ(log.find(damage), std::string::npos) << damage << "\n" << log;
        if (profile_written) {
            EXPECT_EQ(log.find(kRecreated), std::string::npos) << log;
        }
        // The dead run's temporary files went at the start, the new run's own are its business.
        for (const std::string& temporary : left) EXPECT_FALSE(fs::exists(temporary)) << temporary;
        if (!left.empty()) {
            EXPECT_NE(log.find("unfinished save files"), std::string::npos) << log;
        }
        for (const std::string& temporary : TemporaryFiles())
            EXPECT_EQ(temporary.find(kTempMark + std::to_string(killed)), std::string::npos) << temporary;
    }

    // What a version must hold beyond being one the game wrote, empty when it does: a high-score
    // table is whole from its first save, as many rows as the defaults give.
    static std::string Lacks(const std::string& path, const std::string& bytes) {
        if (fs::path(path).extension() != kTableExtension) return "";
        const std::string table = fs::path(path).stem().string();
        const std::string folder = MakeTempDir("table");
        zelvo::kandrel::HighScoreTable defaults;
        defaults.load_from(folder + "/defaults.hs", *program_ + kDefaultScores, table);
        WriteFileBytes(folder + "/version.hs", bytes);
        zelvo::kandrel::HighScoreTable version;
        version.load_from(folder + "/version.hs", folder + "/none.xml", table);
        if (defaults.size() == 0) return "no default rows";
        if (version.size() == defaults.size()) return "";
        return std::to_string(version.size()) + " rows of " + std::to_string(defaults.size());
    }

    static std::string* demo_;
    static std::string* program_;
};

std::string* KilledWhileSaving::demo_ = nullptr;
std::string* KilledWhileSaving::program_ = nullptr;

TEST_F(KilledWhileSaving, EveryKeptFileIsAnOldOrNewVersionAndTheNextStartContinues) {
    const auto started = std::chrono::steady_clock::now();
    Versions versions;
    const int temporaries = ReferenceRun(versions);
    ASSERT_FALSE(HasFailure());
    // The player list, the last player, the profile, the game and its high scores at least.
    ASSERT_GE(temporaries, 5);
    for (const char* file :
         {"users.id", "last_logged_user.dat", "user.dat", "survival.game", "survival.hs"}) {
        const bool written = std::any_of(versions.begin(), versions.end(),
                                         [&](const auto& v) { return fs::path(v.first).filename() == file; });
        EXPECT_TRUE(written) << file;
    }
    // Every file left after a kill is one of these versions.
    for (const auto& [path, known] : versions)
        for (const std::string& bytes : known)
            EXPECT_EQ(Lacks(path, bytes), "") << path << "\n" << HexDump(bytes);
    ASSERT_FALSE(HasFailure());

    std::mt19937 random(testing::UnitTest::GetInstance()->random_seed());
    std::uniform_int_distribution<int> moment(1, temporaries);
    std::uniform_int_distribution<int> delay(0, kMostDelayMicroseconds);
    int kills = 0;
    for (int run = 0; run < kMostRuns && kills < kKills; ++run) {
        const int at = moment(random);
        const int wait = delay(random);
        pid_t child = 0;
        if (!RunAndKill(at, wait, child)) {
            if (HasFailure()) break;
            continue;
        }
        ++kills;
        SCOPED_TRACE("killed at temporary file " + std::to_string(at) + " after " + std::to_string(wait) +
                     " us");
        bool profile_written = false;
        for (const auto& [path, bytes] : KeptFiles()) {
            const auto known = versions.find(path);
            ASSERT_NE(known, versions.end()) << path;
            EXPECT_EQ(known->second.count(bytes), 1u) << path << " is no version the game wrote\n"
                                                      << Unknown(bytes, known->second);
            profile_written = profile_written || fs::path(path).filename() == kProfileFile;
        }
        ExpectNextStartContinues(child, profile_written);
        if (HasFailure()) break;
    }
    EXPECT_EQ(kills, kKills);
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started).count();
    RecordProperty("seconds", static_cast<int>(seconds));
}

}  // namespace
}  // namespace kandrel::test
