// Preloaded into the program by the kill tests. Each file the program renames is copied first
// into the folder named by KANDREL_RENAME_RECORD, one record a rename: the target's path, a line
// end, then the bytes. Every version a save put in place is then known, however quickly one save
// follows another; a watch from outside can only sample them. With KANDREL_KILL_AT_RENAME=n the
// program kills itself just before its n-th rename (counted from 1).
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <signal.h>

#include <atomic>
#include <cstdlib>
#include <string>

namespace {

constexpr const char* kRecordFolder = "KANDREL_RENAME_RECORD";
constexpr const char* kKillAt = "KANDREL_KILL_AT_RENAME";

std::atomic<unsigned> gSerial{0};
std::atomic<long> gRenames{0};

bool ReadAll(const char* path, std::string& bytes) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buffer[1 << 14];
    ssize_t got = 0;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<size_t>(got));
    ::close(fd);
    return got == 0;
}

bool WriteAll(const std::string& path, const std::string& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put <= 0) break;
        done += static_cast<size_t>(put);
    }
    ::close(fd);
    return done == bytes.size();
}

std::string Absolute(const char* path) {
    if (path[0] == '/') return path;
    char folder[4096];
    return std::string(::getcwd(folder, sizeof folder) ? folder : ".") + "/" + path;
}

void Record(const char* folder, const char* from, const char* to) {
    std::string record = Absolute(to) + "\n";
    // A folder renamed has no bytes: its record is empty and names no kept file.
    ReadAll(from, record);
    // A record that cannot be written must not pass unnoticed: the test then misses a version.
    if (!WriteAll(std::string(folder) + "/" + std::to_string(gSerial.fetch_add(1)), record)) std::abort();
}

}  // namespace

extern "C" int rename(const char* from, const char* to) {
    using Rename = int (*)(const char*, const char*);
    static const auto real = reinterpret_cast<Rename>(::dlsym(RTLD_NEXT, "rename"));
    if (const char* folder = std::getenv(kRecordFolder)) Record(folder, from, to);
    const char* kill_at = std::getenv(kKillAt);
    if (kill_at && gRenames.fetch_add(1) + 1 == std::atol(kill_at)) ::kill(::getpid(), SIGKILL);
    return real(from, to);
}
