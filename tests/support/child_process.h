#pragma once
// Runs a piece of a test in a child process, for limits and signals the test process must not
// take on itself (a file-size limit, another user, a kill in mid-write).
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

}  // namespace kandrel::test
