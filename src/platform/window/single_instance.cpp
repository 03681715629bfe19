#include "platform/window/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/system/folders.h"
#include "platform/window/window.h"

namespace platform {

namespace {
// Only safe characters reach a file name; anything else becomes '_'.
std::string SafeName(const std::string& name) {
    std::string out;
    for (unsigned char c : name)
        out += (std::isalnum(c) || c == '-' || c == '.') ? static_cast<char>(c) : '_';
    if (out.empty() || out[0] == '.') out.insert(out.begin(), '_');
    return out.substr(0, 64);
}

// The notice socket's name in the abstract namespace: it holds no path, so the runtime folder may be
// as long as it likes, and it goes with its holder, leaving nothing to clear. It is made from the
// lock's path, so that copies whose runtime folders differ never knock on each other's socket.
socklen_t FillAddress(const std::string& lock_path, const std::string& name, sockaddr_un& addr) {
    constexpr uint64_t kFnvOffset = 14695981039346656037ull, kFnvPrime = 1099511628211ull;
    uint64_t hash = kFnvOffset;
    for (unsigned char c : lock_path) hash = (hash ^ c) * kFnvPrime;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    const std::string abstract = SafeName(name) + "-" + hex + ".sock";
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    // sun_path[0] stays 0: the name that follows is an abstract one.
    std::memcpy(addr.sun_path + 1, abstract.data(), abstract.size());
    return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + abstract.size());
}

// A knock counts only from a process of the same user: an abstract name has no file permissions.
bool FromThisUser(int connection) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}
}  // namespace

std::string SingleInstance::PathFor(const std::string& name, const char* suffix) {
    return RuntimeFolder() + "/" + SafeName(name) + suffix;
}

SingleInstance::~SingleInstance() { Release(); }

bool SingleInstance::Acquire(const std::string& name) {
    if (Held()) return true;
    lockPath_ = PathFor(name, ".lock");
    const int fd = ::open(lockPath_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return true;  // no lock possible: never keep the program from starting
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    lockFd_ = fd;
    sockaddr_un addr;
    const socklen_t size = FillAddress(lockPath_, name, addr);
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s >= 0 && ::bind(s, reinterpret_cast<sockaddr*>(&addr), size) == 0 && ::listen(s, 8) == 0) {
        listenFd_ = s;
    } else if (s >= 0) {
        ::close(s);
    }
    return true;
}

void SingleInstance::Release() {
    if (hook_) RemovePumpHook(hook_);
    hook_ = 0;
    if (listenFd_ >= 0) ::close(listenFd_);
    listenFd_ = -1;
    if (lockFd_ >= 0) ::close(lockFd_);
    lockFd_ = -1;
}

bool SingleInstance::NotifyRunning(const std::string& name) {
    sockaddr_un addr;
    const socklen_t size = FillAddress(PathFor(name, ".lock"), name, addr);
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return false;
    bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&addr), size) == 0;
    if (ok) {
        const char byte = 'N';
        ok = ::send(s, &byte, 1, MSG_NOSIGNAL) == 1;
    }
    ::close(s);
    return ok;
}

int SingleInstance::TakeNotifications() {
    if (listenFd_ < 0) return 0;
    // Asked about a hundred times a second: a poll costs the kernel nothing when nobody knocks,
    // where an accept that finds nobody still makes and frees a socket.
    pollfd knock{listenFd_, POLLIN, 0};
    if (::poll(&knock, 1, 0) <= 0 || !(knock.revents & POLLIN)) return 0;
    int count = 0;
    for (;;) {
        const int c = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0) break;
        if (FromThisUser(c)) ++count;
        ::close(c);
    }
    return count;
}

void SingleInstance::PostOnNotify(uint32_t message) {
    message_ = message;
    if (!hook_ && listenFd_ >= 0) hook_ = AddPumpHook(&SingleInstance::PumpHook, this);
}

void SingleInstance::PumpHook(void* self) {
    auto* me = static_cast<SingleInstance*>(self);
    const int n = me->TakeNotifications();
    if (me->message_ == 0) return;
    for (int i = 0; i < n; ++i) PostWindowMessage(HWND_BROADCAST, me->message_, 0, 0);
}

}  // namespace platform
