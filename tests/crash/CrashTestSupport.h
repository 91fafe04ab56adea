#pragma once
// Helpers for the crash reporter's tests: a scratch data directory, the reporter installed in
// this process for one test (no fatal handlers, no watchdog thread), the reports it wrote,
// and running a piece of a test in a forked child.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/crash/CrashReporter.h"
#include "platform/crash/CrashStore.h"
#include "platform/crash/LogRing.h"
#include "tests/support/ChildProcess.h"

namespace heist::test {

class TempDir {
public:
    TempDir() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "heist-crash-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) std::abort();
        path_ = tmpl;
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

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

/// Names of every entry of `dir` (hidden ones too).
inline std::vector<std::string> entriesOf(const std::string& dir) {
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec))
        out.push_back(e.path().filename().string());
    return out;
}

/// The reporter installed for one test, writing into a scratch data directory.
struct ReporterTest : ::testing::Test {
    TempDir data;
    std::string crashDir = (data.path() / "crashes").string();

    void SetUp() override {
        crash::LogRing::clear();
        CrashOptions o;
        o.dataDir = data.str();
        o.fatalHandlers = false;
        o.hangWatchdog = false;
        CrashReporter::instance().install(o);
    }
    void TearDown() override { CrashReporter::instance().uninstall(); }

    /// The readable reports, newest first; fails the test on an unreadable one.
    std::vector<crash::Report> reports() const {
        std::vector<crash::Report> out;
        for (auto& e : crash::listReports(crashDir)) {
            EXPECT_TRUE(e.report) << e.path << ": " << e.error;
            if (e.report) out.push_back(*e.report);
        }
        return out;
    }
};

/// True when some frame of `stack` names a function containing `name`.
inline bool namesFunction(const std::vector<crash::Frame>& stack, const std::string& name) {
    for (const auto& f : stack) {
        if (f.place.function.find(name) != std::string::npos) return true;
        for (const auto& in : f.inlined)
            if (in.function.find(name) != std::string::npos) return true;
    }
    return false;
}

}  // namespace heist::test
