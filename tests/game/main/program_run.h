#pragma once
// The real program started as a child in a copy of its folder, with user folders of its own.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/test_env.h"

namespace kandrel::test {

inline constexpr auto kPoll = std::chrono::milliseconds(50);
inline constexpr int kStartLimitPolls = 600;  // 30 s
inline constexpr int kExitLimitPolls = 600;

// Each run has user folders of its own beside its program folder, so no run reads another's
// log or profiles.
inline std::string ConfigHome(const std::string& folder) { return folder + "-config"; }
inline std::string DataHome(const std::string& folder) { return folder + "-data"; }
inline std::string LogPath(const std::string& folder) {
    return DataHome(folder) + "/Zelvanor/Kandrel/kandrel.log";
}

using Environment = std::vector<std::pair<std::string, std::string>>;

// The program started in its folder with SDL's dummy drivers (or the window backend named) and
// any further environment given; its output goes to a file.
inline pid_t StartProgram(const std::string& folder, const std::vector<std::string>& args = {},
                          const std::string& window_backend = "sdl", const Environment& more = {}) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::chdir(folder.c_str()) != 0) _exit(126);
        for (const auto& [name, value] : more) setenv(name.c_str(), value.c_str(), 1);
        setenv("XDG_CONFIG_HOME", ConfigHome(folder).c_str(), 1);
        setenv("XDG_DATA_HOME", DataHome(folder).c_str(), 1);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("KANDREL_WINDOW_BACKEND", window_backend.c_str(), 1);
        const std::string out = folder + "/output.txt";
        if (!freopen(out.c_str(), "w", stderr) || !freopen(out.c_str(), "a", stdout)) _exit(126);
        const std::string program = folder + "/kandrel";
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    return child;
}

inline bool FileHas(const std::string& log, const std::string& text) {
    return std::filesystem::exists(log) && ReadFileBytes(log).find(text) != std::string::npos;
}

inline bool LogHas(const std::string& folder, const std::string& text) {
    return FileHas(LogPath(folder), text);
}

// Each thread of a running process with its state and the kernel function it waits in: what a
// program that does not end was doing. A thread that ends meanwhile shows empty.
inline std::string ThreadStates(pid_t process) {
    const auto read = [](const std::string& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    std::string states;
    std::error_code error;
    const std::string tasks = "/proc/" + std::to_string(process) + "/task";
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        const std::string folder = task.path().string();
        const std::string stat = read(folder + "/stat");
        // The state follows the thread's name in brackets.
        const size_t name_end = stat.rfind(')');
        states += (name_end == std::string::npos ? stat : stat.substr(0, name_end + 3)) + " in " +
                  read(folder + "/wchan") + "\n";
    }
    return states;
}

// The exit status, or -1 when the program did not end in time (it is then killed, and its
// threads' states go to the error output).
inline int WaitForExit(pid_t child) {
    int status = 0;
    for (int i = 0; i < kExitLimitPolls; ++i) {
        if (waitpid(child, &status, WNOHANG) == child)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(kPoll);
    }
    std::fprintf(stderr, "The program did not end in time; its threads:\n%s", ThreadStates(child).c_str());
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return -1;
}

}  // namespace kandrel::test
