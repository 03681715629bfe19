// The game on the headless window system with the generated content pack, played as the game's
// tests play it (native pointer and key events, the virtual clock, fresh XDG folders):
// - start-up: from a new application object to the main menu, logos skipped by a key, the
//   loading finished; a first run (the menu asks for a name) and a returning player (the menu
//   on top). The same path as a whole process, from exec to the menu.
// - a level's frame: a full board with its HUD, the pointer circling over the board and a move
//   every second, so chains, falls, floating points and the star trail run; in 2-D and through
//   the 3-D device, at 16 and 32 bits.
// - the peak memory of a process that starts the game and plays a level.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "case_failures.h"
#include "engine/graphics/DDInterface.h"
#include "framework/plinth/ConfigStore.h"
#include "framework/plinth/ScreenControl.h"
#include "framework/plinth/ScreenSystem.h"
#include "game/app/App.h"
#include "game/main/GameEntry.h"
#include "game/screens/GameScreen.h"
#include "game/session/Game.h"
#include "game/session/GameSession.h"
#include "platform/ddraw/ddraw.h"
#include "platform/system/clock.h"
#include "platform/window/headless.h"
#include "platform/window/window.h"
#include "support/framework_app.h"
#include "support/test_env.h"
#include "zelvo/path.h"

extern char** environ;

namespace kandrel::test {
void SetTempRoot(const std::string& root);
}

namespace {

using kandrel::test::Headless;
using kandrel::test::HeadlessAppEnvironment;
using kandrel::test::ScriptedPlayer;
using zelvo::kandrel::App;
using zelvo::kandrel::GameScreen;
using zelvo::kandrel::GameSession;
using zelvo::plinth::ScreenControl;
namespace fs = std::filesystem;

constexpr int kSpaceKey = 0x20;
constexpr double kStartLimitSeconds = 120;
// The level of the frame benchmark: a gather-flowers level on a round 7 x 9 board with buyers,
// bouquets and butterflies, the richest HUD of the adventure.
constexpr const char* kLevelLocation = "lake";
constexpr int kLevelIndex = 1;
// Its board's rectangle in the window (the "stall_round" board of the levels file).
constexpr int kBoardX = 150, kBoardY = 61, kBoardW = 375, kBoardH = 418;
// A move a second at some 30 frames a second.
constexpr int kFramesPerMove = 30;
// 10 s of play: some ten moves, short of any end of the level.
constexpr int kFrames = 300;
// A minute of play.
constexpr int kChildFrames = 1800;
constexpr const char* kChildToMenu = "--to-menu";
constexpr const char* kChildPlayLevel = "--play-level";

// The pack's copy this process runs on, so no run writes into the build tree; a child is given
// its parent's.
std::string& PackFolder() {
    static std::string folder;
    return folder;
}

const std::string& PackCopy() {
    if (PackFolder().empty()) {
        PackFolder() = kandrel::test::MakeTempDir("program");
        fs::copy(KANDREL_PROGRAM_DIR, PackFolder(), fs::copy_options::recursive);
    }
    return PackFolder();
}

// One run of the game: the headless surroundings on a copy of the pack, the application as the
// program configures it, and the session once started.
class GameRun {
public:
    GameRun(const std::string& program, int depth, bool accelerated) : env_(Prepare(program, depth)) {
        zelvo::detail::set_module_path(program + "/kandrel");
        zelvo::kandrel::prepare_process();
        zelvo::kandrel::configure_app(app_);
        kandrel::test::StartHeadlessApp(app_);
        zelvo::plinth::config().set_bool("options/@acceleration", accelerated);
        // In a window the display takes the desktop's depth (full screen would take the game's
        // 16 bits).
        zelvo::plinth::config().set_bool("options/@full_screen", false);
    }
    ~GameRun() {
        if (screen_) app_.screen_system()->clear_screens();
        screen_.reset();
        if (session_) zelvo::kandrel::shut_down_game(app_, session_);
    }
    GameRun(const GameRun&) = delete;
    GameRun& operator=(const GameRun&) = delete;

    // From the start to the main menu: the first key skips the logos, then the loading screen
    // runs to its end. A first run ends at the name question over the menu.
    bool ReachMenu() {
        session_ = zelvo::kandrel::start_game(app_);
        platform::ShowAppWindow(app_.mMainWindow, platform::SW_SHOW);
        platform::SetKeyboardFocus(app_.mMainWindow);
        if (!player_.run_until([&] { return Top() == "LogoScreen"; }, kStartLimitSeconds)) return false;
        player_.press_key(kSpaceKey);
        return player_.run_until([&] { return Top() == "MainMenuScreen" || Top() == "NewUserScreen"; },
                                 kStartLimitSeconds);
    }
    bool CreateUser() {
        player_.advance(1.0);
        player_.type_text("Bench");
        player_.press_key(ScreenControl::kEnterKey);
        return player_.run_until([&] { return Top() == "MainMenuScreen"; }, 5);
    }
    // A new adventure (its opening dialogue read), then the level on its game screen, slid in.
    bool StartLevel() {
        session_->start_adventure(true);
        if (player_.run_until([&] { return Top() == "StartLocationScreen"; }, 5)) {
            player_.advance(1.0);
            player_.press_key(ScreenControl::kEnterKey);
            player_.run_until([&] { return Top() != "StartLocationScreen"; }, 5);
        }
        if (!session_->game().start_level(kLevelLocation, kLevelIndex)) return false;
        screen_ = std::make_unique<GameScreen>(*session_);
        app_.screen_system()->push_screen(screen_.get());
        if (!player_.run_until([&] { return Top() == "GameScreen" && !screen_->effect_running(); }, 5))
            return false;
        player_.advance(2.0);
        return Top() == "GameScreen";
    }
    // One drawn frame: the engine's updates up to the next paint (the game draws once per game
    // step). The pointer circles over the board and turns a triangle every second, with either
    // button.
    void Frame() {
        ++frame_;
        const double angle = frame_ * 0.15;
        const int x = kBoardX + kBoardW / 2 + static_cast<int>(std::lround(std::cos(angle) * kBoardW / 3));
        const int y = kBoardY + kBoardH / 2 + static_cast<int>(std::lround(std::sin(angle) * kBoardH / 3));
        auto& backend = *platform::ActiveHeadlessBackend();
        backend.MovePointer(app_.mMainWindow, x, y);
        if (frame_ % kFramesPerMove == 0) {
            const int button = static_cast<int>(random_() % 2);
            backend.Press(app_.mMainWindow, button, x, y);
            backend.Release(app_.mMainWindow, button, x, y);
        }
        // A turn of an ill flower asks first: the player says no.
        if (frame_ % kFramesPerMove == kFramesPerMove / 2 && Top() == "MessageScreen") {
            backend.KeyDown(app_.mMainWindow, ScreenControl::kEscapeKey);
            backend.KeyUp(app_.mMainWindow, ScreenControl::kEscapeKey);
        }
        const int drawn = app_.mDrawCount;
        player_.run_until([&] { return app_.mDrawCount != drawn; }, 1.0);
    }

    std::string Top() const { return player_.top_screen_name(); }
    App& app() { return app_; }
    uint32_t Now() const { return platform::TickCount(); }

private:
    static std::string Prepare(const std::string& program, int depth) {
        platform::DesktopSettings desktop = platform::DesktopOfDepth(depth);
        platform::SetDesktopSettings(desktop);
        return program;
    }

    HeadlessAppEnvironment env_;
    Headless<App> app_;
    ScriptedPlayer player_{app_};
    std::unique_ptr<GameSession> session_;
    std::unique_ptr<GameScreen> screen_;
    std::mt19937 random_{11};
    int frame_ = 0;
};

// The player's folders are fixed for a process at their first use: one run that answers the
// name question leaves a returning player for every later run of this process.
bool MakeReturningPlayer() {
    static const bool made = [] {
        GameRun run(PackCopy(), 32, true);
        return run.ReachMenu() && (run.Top() == "MainMenuScreen" || run.CreateUser());
    }();
    return made;
}

// A returning player's start in this process: the pack's files are warm; a fresh process's
// first start is timed by the child below.
void StartUp(benchmark::State& state) {
    if (!MakeReturningPlayer()) {
        FailCase(state, "no player could be made");
        return;
    }
    double virtual_ms = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            auto run = std::make_unique<GameRun>(PackCopy(), 32, true);
            const uint32_t start = run->Now();
            state.ResumeTiming();
            const bool reached = run->ReachMenu();
            state.PauseTiming();
            virtual_ms += run->Now() - start;
            if (!reached || run->Top() != "MainMenuScreen") {
                FailCase(state, "the start ended on \"" + run->Top() + "\"");
                state.ResumeTiming();
                break;
            }
        }
        state.ResumeTiming();
    }
    state.counters["virtual_s"] = benchmark::Counter(virtual_ms / 1000.0, benchmark::Counter::kAvgIterations);
}

void Frame(benchmark::State& state, int depth, bool accelerated) {
    GameRun run(PackCopy(), depth, accelerated);
    if (!run.ReachMenu() || !run.CreateUser() || !run.StartLevel()) {
        FailCase(state, "the level did not start; top: \"" + run.Top() + "\"");
        return;
    }
    if (run.app().Is3DActive() != accelerated) {
        FailCase(state, "the display did not take the renderer asked for");
        return;
    }
    const int updates = run.app().mUpdateCount;
    for (auto _ : state) run.Frame();
    state.counters["updates_per_frame"] =
        benchmark::Counter(run.app().mUpdateCount - updates, benchmark::Counter::kAvgIterations);
    state.counters["bits"] = run.app().mDDInterface ? run.app().mDDInterface->mBitsPerPixel : 0;
    if (run.Top() != "GameScreen") FailCase(state, "the level ended: \"" + run.Top() + "\"");
}

// This program again, as a child with its own fresh folders: its exit code, the time until it
// said it reached the menu (a byte on its standard output), and its peak memory as it saw it
// itself at its end (the account from wait4 would include the parent's pages it started with).
struct ChildResult {
    int status = -1;
    double seconds_to_menu = 0;
    long max_rss_kib = 0;
};

// The process's peak resident size so far, from /proc/self/status.
long OwnPeakKib() {
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return 0;
    char line[256];
    long kib = 0;
    while (std::fgets(line, sizeof line, status))
        if (std::strncmp(line, "VmHWM:", 6) == 0) kib = std::atol(line + 6);
    std::fclose(status);
    return kib;
}

ChildResult RunChild(const char* mode) {
    ChildResult result;
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    std::vector<char*> args = {const_cast<char*>(self.c_str()), const_cast<char*>(mode),
                               const_cast<char*>(PackCopy().c_str()), nullptr};
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const bool spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, args.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_ends[1]);
    char mark = 0;
    const bool told = spawned && read(pipe_ends[0], &mark, 1) == 1;
    result.seconds_to_menu = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Then, at its end, its peak in KiB as text.
    std::string peak;
    char c = 0;
    while (told && read(pipe_ends[0], &c, 1) == 1) peak += c;
    close(pipe_ends[0]);
    int status = 0;
    if (!spawned || waitpid(pid, &status, 0) != pid) return result;
    result.status = told && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.max_rss_kib = std::atol(peak.c_str());
    return result;
}

void ChildProcess(benchmark::State& state, const char* mode) {
    long peak = 0;
    for (auto _ : state) {
        const ChildResult child = RunChild(mode);
        if (child.status != 0) {
            FailCase(state, "the child ended with " + std::to_string(child.status));
            break;
        }
        state.SetIterationTime(child.seconds_to_menu);
        peak = std::max(peak, child.max_rss_kib);
    }
    state.counters["peak_rss_MiB"] = static_cast<double>(peak) / 1024.0;
}

// The children, on the pack folder they are given: the first start-up to the menu (the name
// question over it), or a whole game: the start, a new player, a level played for a minute, and
// the normal shutdown.
int RunChildMode(const std::string& mode) {
    GameRun run(PackCopy(), 32, true);
    if (!run.ReachMenu()) return 1;
    const char mark = 'm';
    if (write(STDOUT_FILENO, &mark, 1) != 1) return 1;
    if (mode != kChildToMenu) {
        if (!run.CreateUser() || !run.StartLevel()) return 1;
        for (int i = 0; i < kChildFrames && !run.app().mShuttingDown; ++i) run.Frame();
    }
    const std::string peak = std::to_string(OwnPeakKib());
    return write(STDOUT_FILENO, peak.data(), peak.size()) == ssize_t(peak.size()) ? 0 : 1;
}

BENCHMARK(StartUp)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK_CAPTURE(ChildProcess, first_start_up_to_menu, kChildToMenu)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);
BENCHMARK_CAPTURE(Frame, 2d_565, 16, false)->Unit(benchmark::kMicrosecond)->Iterations(kFrames);
BENCHMARK_CAPTURE(Frame, 3d_565, 16, true)->Unit(benchmark::kMicrosecond)->Iterations(kFrames);
BENCHMARK_CAPTURE(Frame, 2d_888, 32, false)->Unit(benchmark::kMicrosecond)->Iterations(kFrames);
BENCHMARK_CAPTURE(Frame, 3d_888, 32, true)->Unit(benchmark::kMicrosecond)->Iterations(kFrames);
BENCHMARK_CAPTURE(ChildProcess, whole_game, kChildPlayLevel)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

// The process's own temporary folder, as the test programs have it, so nothing lands in the
// player's home.
std::string MakeTempRoot() {
    std::string pattern = (fs::temp_directory_path() / "kandrel_bench_XXXXXX").string();
    if (!mkdtemp(pattern.data())) return std::string();
    for (const char* name : {"config", "data", "tmp"}) fs::create_directories(pattern + "/" + name);
    setenv("XDG_CONFIG_HOME", (pattern + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (pattern + "/data").c_str(), 1);
    setenv("TMPDIR", (pattern + "/tmp").c_str(), 1);
    kandrel::test::SetTempRoot(pattern);
    return pattern;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string root = MakeTempRoot();
    if (root.empty()) return 2;
    int code = 0;
    if (argc > 2 && (std::strcmp(argv[1], kChildToMenu) == 0 || std::strcmp(argv[1], kChildPlayLevel) == 0)) {
        PackFolder() = argv[2];
        code = RunChildMode(argv[1]);
    } else {
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        std::printf("\ngoals: start-up to the menu under 1 s; a frame of a level at most 3 ms on one core\n");
        code = CasesExitStatus();
    }
    std::error_code ignored;
    if (!std::getenv("KANDREL_KEEP_TEST_FILES")) fs::remove_all(root, ignored);
    return code;
}
