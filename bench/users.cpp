// The player list read at a start from a large profiles folder, at 10,000 and 100,000 players:
// - relisting: the list is missing, and every numbered folder's profile is listed again;
// - a damaged list: every entry names one player, and a folder of its own that is not there.
// The ratios of 100,000 to 10,000 show how the cost grows with the players: some ten when it
// grows with their count alone. Everything is made in a temporary folder of the run's own,
// removed when it ends, its log too. The run works in that folder and names the profiles by short
// paths from there: a list of 100,000 players written with the temporary folder's whole path
// would pass the size a list is read to where that path is long.
// A file or folder the run cannot make (a full disk, a file size limit) fails the case that needs
// it with the system's reason: a case timed on a list cut short would measure another list.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "case_failures.h"
#include "game/app/SavedFile.h"
#include "game/app/User.h"
#include "game/app/UserList.h"
#include "ratio_reporter.h"
#include "zelvo/atomic_save.h"
#include "zelvo/path.h"

namespace {

namespace fs = std::filesystem;
using zelvo::kandrel::User;
using zelvo::kandrel::UserList;

constexpr int kFewer = 10000;
constexpr int kMore = 100000;
constexpr int kRepetitions = 3;

// Why the file could not be written whole, or nothing when it was.
std::string WriteBytes(const std::string& path, const std::string& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return "cannot write " + path + ": " + std::strerror(errno);
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const int write_error = errno;
    const bool closed = std::fclose(file) == 0;
    if (written && closed) return "";
    return "cannot write " + path + ": " + std::strerror(written ? errno : write_error);
}

std::string MakeFolder(const std::string& path) {
    std::error_code error;
    fs::create_directories(path, error);
    return error ? "cannot make " + path + ": " + error.message() : "";
}

std::string StreamBytes(const std::function<void(zelvo::io::OStream&)>& write) {
    return zelvo::io::stream_bytes(write).value_or("");
}

// A folder of the system's temporary folder, removed with all it holds when the run ends.
class TempFolder {
public:
    TempFolder() {
        std::error_code error;
        const fs::path temp = fs::temp_directory_path(error);
        if (error) {
            error_ = "no temporary folder: " + error.message();
            return;
        }
        std::string pattern = (temp / "kandrel-bench-users-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            path_ = pattern;
        else
            error_ = "cannot make a folder in " + temp.string() + ": " + std::strerror(errno);
    }
    ~TempFolder() {
        std::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return path_; }
    // Why there is no folder, when there is none.
    const std::string& error() const { return error_; }

private:
    std::string path_;
    std::string error_;
};

TempFolder& RunFolder() {
    static TempFolder folder;
    return folder;
}

// A profiles folder of the given players, made once a run: each player's numbered folder with
// its profile (when asked), and the bytes of a damaged list whose entries all name one player,
// a folder each. What could not be made is told by error().
class Profiles {
public:
    Profiles(int players, bool with_folders)
        : path_(std::to_string(players) + (with_folders ? "-folders" : "-list")) {
        error_ = MakeFolder(path_);
        for (int i = 0; with_folders && i < players && error_.empty(); ++i) error_ = MakePlayer(i);
        damaged_list_ = StreamBytes([this, players](zelvo::io::OStream& out) {
            out.write_int32(players);
            out.write_int32(players);
            for (int i = 0; i < players; ++i) {
                const std::string folder = path_ + "/" + std::to_string(i);
                out.write_string("Ann");
                out.write_string(folder);
                out.write_string(folder + "/user.dat");
            }
        });
    }
    const std::string& path() const { return path_; }
    const std::string& error() const { return error_; }
    std::string list() const { return path_ + "/users.id"; }
    // The list as a start finds it: missing, or damaged. Why it could not be made so, or nothing.
    std::string lose_list() const {
        std::error_code error;
        for (const std::string& file : {list(), zelvo::kandrel::damaged_file_path(list())})
            if (fs::remove(file, error); error) return "cannot remove " + file + ": " + error.message();
        return "";
    }
    std::string damage_list() const {
        const std::string error = lose_list();
        return error.empty() ? WriteBytes(list(), damaged_list_) : error;
    }

private:
    std::string MakePlayer(int i) const {
        const std::string folder = path_ + "/" + std::to_string(i);
        if (std::string error = MakeFolder(folder); !error.empty()) return error;
        User user("player" + std::to_string(i));
        user.set_folder(folder);
        return WriteBytes(folder + "/user.dat",
                          StreamBytes([&user](zelvo::io::OStream& out) { user.write(out); }));
    }

    std::string path_;
    std::string damaged_list_;
    std::string error_;
};

const Profiles& ProfilesOf(int players, bool with_folders) {
    static std::map<std::pair<int, bool>, std::unique_ptr<Profiles>> made;
    auto& profiles = made[{players, with_folders}];
    if (!profiles) profiles = std::make_unique<Profiles>(players, with_folders);
    return *profiles;
}

template <typename Prepare>
void StartOn(benchmark::State& state, const Profiles& profiles, size_t expected, Prepare prepare) {
    if (!profiles.error().empty()) {
        FailCase(state, profiles.error());
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        if (const std::string error = prepare(profiles); !error.empty()) {
            FailCase(state, error);
            break;
        }
        state.ResumeTiming();
        const UserList list(profiles.path());
        if (list.entries().size() != expected) FailCase(state, "the list read is not the one expected");
    }
}

void Relist(benchmark::State& state) {
    const int players = static_cast<int>(state.range(0));
    StartOn(state, ProfilesOf(players, true), players, [](const Profiles& p) { return p.lose_list(); });
}

void DamagedList(benchmark::State& state) {
    StartOn(state, ProfilesOf(static_cast<int>(state.range(0)), false), 1,
            [](const Profiles& p) { return p.damage_list(); });
}

void Measured(benchmark::internal::Benchmark* b) {
    b->Arg(kFewer)
        ->Arg(kMore)
        ->Unit(benchmark::kMillisecond)
        ->Repetitions(kRepetitions)
        ->ReportAggregatesOnly(true);
}

BENCHMARK(Relist)->Apply(Measured);
BENCHMARK(DamagedList)->Apply(Measured);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // A write past a file size limit then fails with its reason instead of ending the program.
    std::signal(SIGXFSZ, SIG_IGN);
    std::error_code error;
    const fs::path caller = fs::current_path(error);
    if (RunFolder().path().empty() || error) {
        std::fprintf(stderr, "bench_users: %s\n",
                     error ? ("cannot tell the working folder: " + error.message()).c_str()
                           : RunFolder().error().c_str());
        return 1;
    }
    fs::current_path(RunFolder().path(), error);
    if (error) {
        std::fprintf(stderr, "cannot work in %s\n", RunFolder().path().c_str());
        return 1;
    }
    // The list's log goes there too, not beside the program.
    zelvo::detail::set_module_path(RunFolder().path() + "/bench_users");
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    fs::current_path(caller, error);
    const std::string more = "/" + std::to_string(kMore), fewer = "/" + std::to_string(kFewer);
    reporter.PrintRatios(
        "100,000 players / 10,000, CPU time",
        {{"Relist" + more, "Relist" + fewer}, {"DamagedList" + more, "DamagedList" + fewer}});
    benchmark::Shutdown();
    return CasesExitStatus();
}
