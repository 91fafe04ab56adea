#pragma once
// Running part of a test in a forked child: crashes, kills and lost privileges stay there.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

namespace heist::test {

/// Runs `body` in a forked child and returns the raw wait status. The child ends with
/// `_exit(body())`, so it never returns into the test framework; a body may also kill itself.
/// A body that throws ends with 99.
inline int runInChild(const std::function<int()>& body) {
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        int code = 98;
        try {
            code = body();
        } catch (...) {
            code = 99;
        }
        std::fflush(nullptr);
        _exit(code);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

}  // namespace heist::test
