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
#include "tests/support/TempDir.h"

namespace heist::test {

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
