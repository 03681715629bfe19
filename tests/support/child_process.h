#pragma once
// Runs a piece of a test in a child process, for limits and signals the test process must not
// take on itself (a file-size limit, another user, a kill in mid-write).
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kandrel::test {

// Runs body in a child process and answers its exit status (-signal when a signal ended it).
template <typename Body>
int InChild(Body body) {
    const pid_t child = ::fork();
    if (child == 0) _exit(body());
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

// Waits up to timeoutMs for the child to end and gives its raw wait status; a child still running
// then is killed and the answer is false.
inline bool WaitForChildWithin(pid_t child, int timeoutMs, int& status) {
    constexpr int kStepMs = 10;
    for (int waited = 0; waited < timeoutMs; waited += kStepMs) {
        if (::waitpid(child, &status, WNOHANG) == child) return true;
        ::usleep(kStepMs * 1000);
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    return false;
}

}  // namespace kandrel::test
