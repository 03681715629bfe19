#pragma once
// Named pipes standing in for a player's files, and a watch that releases whoever waits on one:
// when the test has not ended within the limit, each pipe is opened at its other end, so a
// reader stuck in open() goes on and the test fails rather than hangs.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace kandrel::test {

// A named pipe at the path in place of whatever was there; false when it could not be made.
inline bool MakePipeAt(const std::string& path) {
    ::unlink(path.c_str());
    return ::mkfifo(path.c_str(), 0644) == 0;
}

inline bool IsPipe(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISFIFO(st.st_mode);
}

class PipeRelease {
public:
    explicit PipeRelease(std::vector<std::string> pipes,
                         std::chrono::milliseconds limit = std::chrono::milliseconds(10000))
        : pipes_(std::move(pipes)), limit_(limit), watch_([this] { watch(); }) {}
    PipeRelease(const PipeRelease&) = delete;
    PipeRelease& operator=(const PipeRelease&) = delete;
    ~PipeRelease() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            ended_ = true;
        }
        wake_.notify_all();
        watch_.join();
    }
    // Whether someone had to be released: a wait on a pipe.
    bool released() const { return released_; }

private:
    void watch() {
        std::unique_lock<std::mutex> lock(mutex_);
        if (wake_.wait_for(lock, limit_, [this] { return ended_; })) return;
        constexpr std::chrono::milliseconds kAgain(50);
        do {
            released_ = true;
            for (const std::string& pipe : pipes_) {
                // Both ends at once never waits; closed again, a waiting reader meets the end.
                const int fd = ::open(pipe.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) ::close(fd);
            }
        } while (!wake_.wait_for(lock, kAgain, [this] { return ended_; }));
    }

    std::vector<std::string> pipes_;
    std::chrono::milliseconds limit_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool ended_ = false;
    std::atomic<bool> released_{false};
    std::thread watch_;
};

}  // namespace kandrel::test
