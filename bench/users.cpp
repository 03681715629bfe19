// The player list read at a start from a large profiles folder, at 10,000 and 100,000 players:
// - relisting: the list is missing, and every numbered folder's profile is listed again;
// - a damaged list: every entry names one player, and a folder of its own that is not there.
// The ratios of 100,000 to 10,000 show how the cost grows with the players: some ten when it
// grows with their count alone. Everything is made in a temporary folder of the run's own,
// removed when it ends, its log too. The run works in that folder and names the profiles by short
// paths from there: a list of 100,000 players written with the temporary folder's whole path
// would pass the size a list is read to where that path is long.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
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

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string StreamBytes(const std::function<void(zelvo::io::OStream&)>& write) {
    return zelvo::io::stream_bytes(write).value_or("");
}

// A folder of the system's temporary folder, removed with all it holds when the run ends.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "kandrel-bench-users-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

TempFolder& RunFolder() {
    static TempFolder folder;
    return folder;
}

// A profiles folder of the given players, made once a run: each player's numbered folder with
// its profile (when asked), and the bytes of a damaged list whose entries all name one player,
// a folder each.
class Profiles {
public:
    Profiles(int players, bool with_folders)
        : path_(std::to_string(players) + (with_folders ? "-folders" : "-list")) {
        fs::create_directories(path_);
        if (with_folders) {
            for (int i = 0; i < players; ++i) {
                const std::string folder = path_ + "/" + std::to_string(i);
                fs::create_directory(folder);
                User user("player" + std::to_string(i));
                user.set_folder(folder);
                WriteBytes(folder + "/user.dat",
                           StreamBytes([&user](zelvo::io::OStream& out) { user.write(out); }));
            }
        }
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
    std::string list() const { return path_ + "/users.id"; }
    // The list as a start finds it: missing, or damaged.
    void lose_list() const {
        fs::remove(list());
        fs::remove(zelvo::kandrel::damaged_file_path(list()));
    }
    void damage_list() const {
        lose_list();
        WriteBytes(list(), damaged_list_);
    }

private:
    std::string path_;
    std::string damaged_list_;
};

const Profiles& ProfilesOf(int players, bool with_folders) {
    static std::map<std::pair<int, bool>, std::unique_ptr<Profiles>> made;
    auto& profiles = made[{players, with_folders}];
    if (!profiles) profiles = std::make_unique<Profiles>(players, with_folders);
    return *profiles;
}

template <typename Prepare>
void StartOn(benchmark::State& state, const Profiles& profiles, size_t expected, Prepare prepare) {
    for (auto _ : state) {
        state.PauseTiming();
        prepare(profiles);
        state.ResumeTiming();
        const UserList list(profiles.path());
        if (list.entries().size() != expected) FailCase(state, "the list read is not the one expected");
    }
}

void Relist(benchmark::State& state) {
    const int players = static_cast<int>(state.range(0));
    StartOn(state, ProfilesOf(players, true), players, [](const Profiles& p) { p.lose_list(); });
}

void DamagedList(benchmark::State& state) {
    StartOn(state, ProfilesOf(static_cast<int>(state.range(0)), false), 1,
            [](const Profiles& p) { p.damage_list(); });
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
    std::error_code error;
    const fs::path caller = fs::current_path(error);
    if (RunFolder().path().empty() || error) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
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
