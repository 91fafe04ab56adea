#pragma once
// Helpers for the settings store tests: a scratch directory, whole-file I/O and running a
// piece of a test in a child process (to kill it, drop privileges or cap file sizes).
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

namespace heist::test {

inline int exitCode(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

/// Exit code of a child body that cannot run in this environment.
constexpr int kChildSkipped = 77;

/// The user permission tests run as: root ignores file modes, so a root test process hands
/// the files to this user and drops to it in a child.
constexpr uid_t kPlayerUid = 65534;

/// In a child: become kPlayerUid when running as root. False when that is not possible.
inline bool becomePlayer() {
    if (geteuid() != 0) return true;
    return setgroups(0, nullptr) == 0 && setgid(kPlayerUid) == 0 && setuid(kPlayerUid) == 0;
}

/// Gives `path` and everything under it to the user the child will run as (no-op unless root).
inline void giveToPlayer(const std::filesystem::path& path) {
    if (geteuid() != 0) return;
    if (::chown(path.c_str(), kPlayerUid, kPlayerUid) != 0) std::abort();
    if (std::filesystem::is_directory(path))
        for (const auto& e : std::filesystem::recursive_directory_iterator(path))
            if (::chown(e.path().c_str(), kPlayerUid, kPlayerUid) != 0) std::abort();
}

/// Checks inside a child process: prints what failed and turns it into the exit code.
struct ChildChecks {
    int failures = 0;
    void expect(bool ok, const std::string& what) {
        if (!ok) {
            ++failures;
            std::cerr << "child check failed: " << what << "\n";
        }
    }
    int code() const { return failures == 0 ? 0 : 1; }
};

}  // namespace heist::test
