/*
 * Screens a link by scheme, then gives it to an installed opener or to a spawned xdg-open. The
 * opener is shared between threads: OpenLink copies it under the lock and calls the copy after
 * letting go, so an opener may itself call SetLinkOpener without a deadlock.
 */
#include "platform/system/links.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <mutex>
#include <thread>

#include "platform/crash/crash_capture.h"

extern char** environ;

namespace platform {

namespace {
std::mutex gOpenerLock;
LinkOpener gOpener;
}  // namespace

void SetLinkOpener(LinkOpener opener) {
    std::lock_guard<std::mutex> lock(gOpenerLock);
    gOpener = std::move(opener);
}

bool IsOpenableLink(const std::string& link) {
    std::string lower;
    for (unsigned char c : link) {
        if (c < 0x21 || c == 0x7F) return false;
        lower += static_cast<char>(std::tolower(c));
    }
    for (const char* scheme : {"http://", "https://"}) {
        const std::string s = scheme;
        if (lower.compare(0, s.size(), s) == 0) return link.size() > s.size();
    }
    return lower.compare(0, 7, "mailto:") == 0 && link.size() > 7;
}

bool OpenLink(const std::string& link) {
    if (!IsOpenableLink(link)) return false;
    LinkOpener opener;
    {
        std::lock_guard<std::mutex> lock(gOpenerLock);
        opener = gOpener;
    }
    if (opener) return opener(link);
    char program[] = "xdg-open";
    std::string arg = link;
    char* argv[] = {program, arg.data(), nullptr};
    pid_t pid = 0;
    // Success means only that xdg-open was started; its exit status is collected by the detached
    // thread and not reported.
    if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) return false;
    // Reap the opener without holding up the caller.
    std::thread([pid] {
        crash::PrepareThread();
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

}  // namespace platform
