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

namespace heist::test {

class TempDir {
public:
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "heist-store-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) std::abort();
        path_ = tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    /// Names of the entries in the directory that start with `prefix`.
    std::vector<std::string> entries(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(path_)) {
            const std::string name = e.path().filename().string();
            if (name.rfind(prefix, 0) == 0) out.push_back(name);
        }
        return out;
    }

private:
    std::filesystem::path path_;
};

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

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
