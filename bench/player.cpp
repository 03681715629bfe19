// The real program as a player meets it: the game on its SDL backend in a real X window (its own
// Xvfb when no display is set), fresh folders, no sound device. For a still name dialogue and a
// still main menu and a level with the pointer moving over its board it measures the main thread's
// and the whole process's processor time per second, the frames presented per second and the main
// thread's time per presented frame; it also times the start from exec to the main menu with the
// logos skipped at once, and SDL's presenting calls on their own (the program's own scaling into
// the window's surface counts only in the main thread's time). Each with the defaults (full screen,
// 16 bits) and windowed at 32 bits. Input goes in through xdotool, as a player's would. Pin it
// (taskset) and repeat it (--benchmark_repetitions=3): the medians are the figures.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "case_failures.h"
#include "present_counts.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kDefaultSeconds = 10;
constexpr double kSettleSeconds = 3;
constexpr double kStartLimitSeconds = 60;
constexpr double kPressAgainSeconds = 0.5;
constexpr int kPollMilliseconds = 2;

double MeasuredSeconds() {
    const char* s = std::getenv("KANDREL_BENCH_SECONDS");
    return s ? std::max(1.0, std::atof(s)) : kDefaultSeconds;
}

// The given NAME=value entries, then the inherited environment less the names they set. A child
// takes the first entry of a name: were the caller's XDG folders first, the game would write into
// the caller's data folder, the player's real profiles on a desktop.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& extraEnv) {
    std::vector<std::string> env = extraEnv;
    const auto given = [&extraEnv](const std::string& entry) {
        const std::string name = entry.substr(0, entry.find('=') + 1);
        for (const std::string& e : extraEnv)
            if (e.compare(0, name.size(), name) == 0) return true;
        return false;
    };
    for (char** e = environ; *e; ++e)
        if (!given(*e)) env.emplace_back(*e);
    return env;
}

// The child's standard input and output are `input` and `output` when they are given.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv, bool quiet,
            int input = -1, int output = -1) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const std::vector<std::string> env = ChildEnvironment(extraEnv);
    std::vector<char*> envp;
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input >= 0) posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    if (quiet) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    if (output >= 0) posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    pid_t pid = 0;
    const int r = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return r == 0 ? pid : -1;
}

void Stop(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
}

// The display the games run on: the one set, or an Xvfb of our own.
class Display {
public:
    Display() {
        if (const char* set = std::getenv("DISPLAY"); set && *set) {
            name_ = set;
            return;
        }
        int ends[2];
        if (pipe(ends) != 0) return;
        xvfb_ = Spawn({"Xvfb", "-displayfd", std::to_string(ends[1]), "-screen", "0", "1280x1024x24",
                       "-nolisten", "tcp"},
                      {}, true);
        close(ends[1]);
        std::string number;
        char c = 0;
        while (xvfb_ > 0 && read(ends[0], &c, 1) == 1 && c != '\n') number += c;
        close(ends[0]);
        if (!number.empty()) name_ = ":" + number;
    }
    ~Display() { Stop(xvfb_); }
    const std::string& name() const { return name_; }

private:
    std::string name_;
    pid_t xvfb_ = -1;
};

Display& TheDisplay() {
    static Display display;
    return display;
}

void Xdotool(const std::vector<std::string>& words) {
    std::vector<std::string> argv = {"xdotool"};
    argv.insert(argv.end(), words.begin(), words.end());
    const pid_t pid = Spawn(argv, {"DISPLAY=" + TheDisplay().name()}, true);
    int status = 0;
    if (pid > 0) waitpid(pid, &status, 0);
}

// An xdotool that takes its commands from a pipe, started before they are needed: a player's key
// press costs the game nothing, and a process started at the moment of the press costs the
// processors the game is starting on, and its own start-up, before the key goes.
class ReadyXdotool {
public:
    // Returns once the xdotool has answered a first command.
    ReadyXdotool() {
        signal(SIGPIPE, SIG_IGN);  // a gone xdotool is a failed write, not the end of the bench
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0) return;
        if (pipe2(out, O_CLOEXEC) != 0) {
            close(in[0]);
            close(in[1]);
            return;
        }
        pid_ = Spawn({"xdotool", "-"}, {"DISPLAY=" + TheDisplay().name()}, true, in[0], out[1]);
        close(in[0]);
        close(out[1]);
        input_ = in[1];
        Run({"getmouselocation"});
        output_ = out[0];
        char c = 0;
        while (read(output_, &c, 1) == 1 && c != '\n') {}
    }
    ~ReadyXdotool() {
        if (input_ >= 0) close(input_);
        if (output_ >= 0) close(output_);
        int status = 0;
        if (pid_ > 0) waitpid(pid_, &status, 0);
    }
    ReadyXdotool(const ReadyXdotool&) = delete;
    ReadyXdotool& operator=(const ReadyXdotool&) = delete;

    // Runs one command line, or a new xdotool runs it when this one has gone.
    void Run(const std::vector<std::string>& words) {
        std::string line;
        for (const std::string& w : words) line += w + " ";
        line.back() = '\n';
        if (pid_ > 0 && input_ >= 0 && write(input_, line.data(), line.size()) == ssize_t(line.size()))
            return;
        Xdotool(words);
    }

private:
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;  // held open, so that an answer never breaks the pipe
};

// The game's picture is 800 x 600, letterboxed into its window: where a point of it lands.
struct Placement {
    std::string window;
    double scale = 1, left = 0, top = 0;
};

Placement PictureInWindow() {
    const std::string command =
        "DISPLAY=" + TheDisplay().name() + " xdotool search --name '^Kandrel$' getwindowgeometry --shell";
    Placement p;
    double width = 0, height = 0;
    if (FILE* out = popen(command.c_str(), "r")) {
        char line[128];
        while (std::fgets(line, sizeof line, out)) {
            const std::string l(line);
            if (l.rfind("WINDOW=", 0) == 0) p.window = l.substr(7, l.find_last_not_of("\n") - 6);
            if (l.rfind("WIDTH=", 0) == 0) width = std::atof(l.c_str() + 6);
            if (l.rfind("HEIGHT=", 0) == 0) height = std::atof(l.c_str() + 7);
        }
        pclose(out);
    }
    constexpr double kPictureWidth = 800, kPictureHeight = 600;
    if (width > 0 && height > 0) {
        p.scale = std::min(width / kPictureWidth, height / kPictureHeight);
        p.left = (width - kPictureWidth * p.scale) / 2;
        p.top = (height - kPictureHeight * p.scale) / 2;
    }
    return p;
}

std::vector<std::string> MoveTo(const Placement& p, int x, int y) {
    return {"mousemove", "--window", p.window, std::to_string(int(p.left + x * p.scale)),
            std::to_string(int(p.top + y * p.scale))};
}

void ClickAt(const Placement& p, int x, int y) {
    std::vector<std::string> words = MoveTo(p, x, y);
    words.insert(words.end(), {"click", "1"});
    Xdotool(words);
}

struct CpuTimes {
    double process = 0, mainThread = 0;  // seconds
};

double StatSeconds(const std::string& path) {
    std::ifstream in(path);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = all.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(all.substr(close + 2));
    std::string f;
    long utime = 0, stime = 0;
    // After the name: state is field 3; utime and stime are fields 14 and 15.
    for (int i = 3; i <= 15 && fields >> f; ++i) {
        if (i == 14) utime = std::atol(f.c_str());
        if (i == 15) stime = std::atol(f.c_str());
    }
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

long PeakKib(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

fs::path LogOf(const fs::path& folders) { return folders / "data" / "Zelvanor" / "Kandrel" / "kandrel.log"; }

// The program measured: this build's, or another one's (KANDREL_BENCH_PROGRAM) for a comparison.
std::string Program() {
    const char* other = std::getenv("KANDREL_BENCH_PROGRAM");
    return other && *other ? other : KANDREL_PROGRAM;
}

// One run of the game in fresh folders; the folders may be kept for a returning player.
class Game {
public:
    Game(bool defaults, const fs::path& folders)
        : defaults_(defaults), folders_(folders), keyboard_(std::make_unique<ReadyXdotool>()) {
        for (const char* sub : {"run", "data", "config"}) fs::create_directories(folders_ / sub);
        fs::permissions(folders_ / "run", fs::perms::owner_all);
        counts_path_ = folders_ / "present_counts";
        {
            std::ofstream zero(counts_path_, std::ios::binary);
            const PresentCounts none{};
            zero.write(reinterpret_cast<const char*>(&none), sizeof none);
        }
        const int fd = open(counts_path_.c_str(), O_RDWR);
        void* at = mmap(nullptr, sizeof(PresentCounts), PROT_READ, MAP_SHARED, fd, 0);
        close(fd);
        counts_ = at == MAP_FAILED ? nullptr : static_cast<const PresentCounts*>(at);
        if (!defaults_) WindowedSettings();
    }
    ~Game() {
        Stop(pid_);
        if (counts_) munmap(const_cast<PresentCounts*>(counts_), sizeof(PresentCounts));
    }

    bool Start() {
        start_ = Clock::now();
        pid_ =
            Spawn({Program()},
                  {"DISPLAY=" + TheDisplay().name(), "SDL_AUDIODRIVER=dummy",
                   "XDG_RUNTIME_DIR=" + (folders_ / "run").string(),
                   "XDG_DATA_HOME=" + (folders_ / "data").string(),
                   "XDG_CONFIG_HOME=" + (folders_ / "config").string(), "LD_PRELOAD=" KANDREL_PRESENT_COUNTER,
                   std::string(kPresentCountsVariable) + "=" + counts_path_.string()},
                  true);
        return pid_ > 0;
    }
    // Presses Space once the logos are on the screen, as a player who sees them does, and waits for
    // the line. Keys sent before the window shows would be lost, and a loop of presses would spend
    // the processors the game starts on. Without a window manager nobody gives the window the
    // keyboard: the same call gives it, as a click would. A press that goes astray is repeated.
    bool SkipLogosUntil(const std::string& line) {
        if (!WaitFor("LogoScreen::on_activated")) return false;
        const auto limit = Clock::now() + std::chrono::duration<double>(kStartLimitSeconds);
        do {
            if (Clock::now() > limit || !Alive()) return false;
            keyboard_->Run(OwnWindow({"windowfocus", "key", "space"}));
        } while (!WaitFor("start_loading_screen", kPressAgainSeconds));
        return WaitFor(line);
    }
    void Focus() { Xdotool(OwnWindow({"windowfocus"})); }
    // The commands, on this game's window: a window of another game on the display has the name too.
    std::vector<std::string> OwnWindow(const std::vector<std::string>& commands) const {
        std::vector<std::string> words = {"search", "--pid", std::to_string(pid_), "--name", "^Kandrel$"};
        words.insert(words.end(), commands.begin(), commands.end());
        return words;
    }
    bool WaitFor(const std::string& line, double seconds = kStartLimitSeconds) {
        const auto limit = Clock::now() + std::chrono::duration<double>(seconds);
        while (!LogHas(line)) {
            if (Clock::now() > limit || !Alive()) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(kPollMilliseconds));
        }
        return true;
    }
    double SecondsSinceStart() const { return std::chrono::duration<double>(Clock::now() - start_).count(); }

    CpuTimes Cpu() const {
        const std::string base = "/proc/" + std::to_string(pid_);
        return {StatSeconds(base + "/stat"), StatSeconds(base + "/task/" + std::to_string(pid_) + "/stat")};
    }
    PresentCounts Counts() const { return counts_ ? *counts_ : PresentCounts{}; }
    long Peak() const { return PeakKib(pid_); }
    bool Alive() const { return pid_ > 0 && kill(pid_, 0) == 0; }
    bool LogHas(const std::string& line) const {
        std::ifstream in(LogOf(folders_));
        std::string text;
        while (std::getline(in, text))
            if (text.find(line) != std::string::npos) return true;
        return false;
    }

private:
    void WindowedSettings() {
        const fs::path config = folders_ / "config" / "Zelvanor" / "Kandrel" / "config";
        fs::create_directories(config);
        std::ofstream(config / "kandrel.cfg.xml") << "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n"
                                                     "<root><options full_screen=\"0\"/></root>\n";
    }

    bool defaults_;
    fs::path folders_;
    fs::path counts_path_;
    const PresentCounts* counts_ = nullptr;
    std::unique_ptr<ReadyXdotool> keyboard_;
    pid_t pid_ = -1;
    Clock::time_point start_;
};

const fs::path& Root() {
    static const fs::path root = [] {
        std::string pattern = (fs::temp_directory_path() / "kandrel_player_XXXXXX").string();
        return fs::path(mkdtemp(pattern.data()));
    }();
    return root;
}

fs::path FreshFolders(const std::string& name) {
    const fs::path at = Root() / name;
    fs::remove_all(at);
    fs::create_directories(at);
    return at;
}

// Starts a new player's game up to the main menu; false (the state told why) when it does not get there.
bool NewPlayerAtTheMenu(benchmark::State& state, Game& game) {
    if (!game.Start() || !game.SkipLogosUntil("NewUserScreen::on_activated")) {
        FailCase(state, "the name dialogue did not show");
        return false;
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    game.Focus();
    Xdotool({"type", "Bench"});
    Xdotool({"key", "Return"});
    if (!game.WaitFor("new user submitted")) {
        FailCase(state, "the name was not taken");
        return false;
    }
    return true;
}

// The game's cost over the measured seconds, where it stands.
void Measure(benchmark::State& state, Game& game) {
    std::this_thread::sleep_for(std::chrono::duration<double>(kSettleSeconds));
    const CpuTimes cpu0 = game.Cpu();
    const PresentCounts counts0 = game.Counts();
    const auto t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::duration<double>(MeasuredSeconds()));
    const CpuTimes cpu1 = game.Cpu();
    const PresentCounts counts1 = game.Counts();
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    const double frames = double(counts1.frames - counts0.frames);
    const double main = cpu1.mainThread - cpu0.mainThread;
    state.SetIterationTime(wall);
    state.counters["main_pct"] = 100 * main / wall;
    state.counters["process_pct"] = 100 * (cpu1.process - cpu0.process) / wall;
    state.counters["frames_per_s"] = frames / wall;
    state.counters["main_ms_per_frame"] = frames > 0 ? 1000 * main / frames : 0;
    state.counters["present_ms_per_frame"] =
        frames > 0 ? double(counts1.present_ns - counts0.present_ns) / 1e6 / frames : 0;
    state.counters["uploaded_px_per_frame"] =
        frames > 0 ? double(counts1.uploaded_pixels - counts0.uploaded_pixels) / frames : 0;
    state.counters["peak_MiB"] = double(game.Peak()) / 1024;
}

bool DisplayReady(benchmark::State& state) {
    if (!TheDisplay().name().empty()) return true;
    FailCase(state, "no display: set DISPLAY or install Xvfb");
    return false;
}

// The first start's name question over the menu, nothing typed.
void StillDialogue(benchmark::State& state, bool defaults) {
    if (!DisplayReady(state)) return;
    for (auto _ : state) {
        Game game(defaults, FreshFolders(defaults ? "dialogue_defaults" : "dialogue_windowed"));
        if (!game.Start() || !game.SkipLogosUntil("NewUserScreen::on_activated")) {
            FailCase(state, "the name dialogue did not show");
            return;
        }
        Measure(state, game);
    }
}

std::string ReturningFolders(bool defaults) { return defaults ? "returning_defaults" : "returning_windowed"; }

// The main menu once a name is given; the folders stay for the returning player's start below.
void StillMenu(benchmark::State& state, bool defaults) {
    if (!DisplayReady(state)) return;
    for (auto _ : state) {
        Game game(defaults, FreshFolders(ReturningFolders(defaults)));
        if (!NewPlayerAtTheMenu(state, game)) return;
        Xdotool({"mousemove", "0", "0"});
        Measure(state, game);
    }
}

// Clicks at a point of the picture until the line shows in the log: a screen fading in takes no click.
bool ClickUntil(Game& game, int x, int y, const std::string& line) {
    const auto limit = Clock::now() + std::chrono::duration<double>(kStartLimitSeconds);
    while (!game.LogHas(line)) {
        if (Clock::now() > limit || !game.Alive()) return false;
        ClickAt(PictureInWindow(), x, y);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    return true;
}

// Moves the pointer to and fro over the board, as a player looking for a move does, until stopped.
class PointerOverTheBoard {
public:
    PointerOverTheBoard()
        : mover_([this] {
              const Placement p = PictureInWindow();
              constexpr int kLeft = 380, kRight = 500, kTop = 80, kBottom = 450, kStep = 7;
              int x = kLeft, y = kTop, dx = kStep, dy = kStep;
              while (!stop_) {
                  Xdotool(MoveTo(p, x, y));
                  if (x + dx < kLeft || x + dx > kRight) dx = -dx;
                  if (y + dy < kTop || y + dy > kBottom) dy = -dy;
                  x += dx;
                  y += dy;
                  std::this_thread::sleep_for(std::chrono::milliseconds(15));
              }
          }) {}
    ~PointerOverTheBoard() {
        stop_ = true;
        mover_.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::thread mover_;
};

// The first level of a new adventure (its lesson open beside the board), the pointer moving over the
// board: the story read page by page, the first place picked on the map, the level started.
void Level(benchmark::State& state, bool defaults) {
    if (!DisplayReady(state)) return;
    // Points of the 800 x 600 picture: the menu's Adventure, the story's next page and OK, the
    // first place on the map and its Let's go.
    constexpr int kAdventure[] = {585, 245}, kNextPage[] = {660, 387}, kStoryOk[] = {400, 466},
                  kFirstPlace[] = {282, 358}, kLetsGo[] = {280, 466};
    constexpr int kStoryPages = 10;
    for (auto _ : state) {
        Game game(defaults, FreshFolders(defaults ? "level_defaults" : "level_windowed"));
        if (!NewPlayerAtTheMenu(state, game) ||
            !ClickUntil(game, kAdventure[0], kAdventure[1], "LocName: prehistory")) {
            FailCase(state, "the adventure did not start");
            return;
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));
        for (int page = 0; page < kStoryPages; ++page) {
            ClickAt(PictureInWindow(), kNextPage[0], kNextPage[1]);
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        ClickAt(PictureInWindow(), kStoryOk[0], kStoryOk[1]);
        if (!ClickUntil(game, kFirstPlace[0], kFirstPlace[1], "LocName: grandma_home") ||
            !ClickUntil(game, kLetsGo[0], kLetsGo[1], "GameScreen::on_activated")) {
            FailCase(state, "the first level did not start");
            return;
        }
        PointerOverTheBoard pointer;
        Measure(state, game);
    }
}

// A returning player's start, from exec to the main menu, the logos skipped at once.
void ToMenu(benchmark::State& state, bool defaults) {
    if (!DisplayReady(state)) return;
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path returning = FreshFolders(ReturningFolders(defaults) + "_copy");
        const fs::path made = Root() / ReturningFolders(defaults);
        if (!fs::exists(made / "data")) {
            FailCase(state, "run the still menu first: it makes the returning player");
            state.ResumeTiming();
            return;
        }
        // The player's files; the run folder holds the single-instance socket, which is no file.
        for (const char* sub : {"data", "config"})
            fs::copy(made / sub, returning / sub,
                     fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        fs::remove(LogOf(returning));
        Game game(defaults, returning);
        state.ResumeTiming();
        if (!game.Start() || !game.SkipLogosUntil("MainMenuScreen::on_activated")) {
            FailCase(state, "the menu did not show");
            return;
        }
        const double seconds = game.SecondsSinceStart();
        state.SetIterationTime(seconds);
        const CpuTimes cpu = game.Cpu();
        state.counters["process_cpu_s"] = cpu.process;
        // Every start, for the spread that the mean and median hide.
        std::fprintf(stderr, "ToMenu/%s: %.3f s to the menu, %.2f s processor\n",
                     defaults ? "defaults" : "windowed_32", seconds, cpu.process);
    }
}

}  // namespace

BENCHMARK_CAPTURE(StillDialogue, defaults, true)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(StillDialogue, windowed_32, false)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(StillMenu, defaults, true)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(StillMenu, windowed_32, false)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);
BENCHMARK_CAPTURE(Level, defaults, true)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(Level, windowed_32, false)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(ToMenu, defaults, true)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK_CAPTURE(ToMenu, windowed_32, false)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
