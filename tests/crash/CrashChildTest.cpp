// The game as a player runs it, pressing the crash-report test panel's buttons in the menu's
// settings dialog: what each native failure does to the process and the report it leaves.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <sstream>

#include "CrashTestSupport.h"
#include "platform/crash/CrashStore.h"

// Starts the real game binary as a child process, plays a timed input script into it, then checks
// how the process ended and which crash reports it left on disk. The fixture writes the script and
// chooses the arguments, the launcher spawns the child and waits for it, and the wait status and
// captured output come back together as one value. Reports are read from the fixture's data
// directory, either directly or through the binary's own crashes command. That directory outlasts
// a single run, so a test can start the game again on what an earlier run left there.
extern char** environ;

namespace heist {
namespace {

struct Outcome {
    // Holds the raw waitpid value, not an exit code. With glibc's macros the initial -1 counts as
    // neither exited nor signalled, so a spawn that failed satisfies neither query below.
    int status = -1;
    std::string output;  // stdout and stderr together
    bool exited(int code) const { return WIFEXITED(status) && WEXITSTATUS(status) == code; }
    bool killedBy(int sig) const { return WIFSIGNALED(status) && WTERMSIG(status) == sig; }
};

/// Runs the heist binary headless with `args`, no display, sound to nowhere.
Outcome heist(const std::vector<std::string>& args, const test::TempDir& scratch) {
    std::vector<std::string> argv = {HEIST_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    // posix_spawn takes a null-terminated array of mutable char pointers. These point into the
    // strings of argv, so argv must stay alive and unchanged until the spawn has returned.
    std::vector<char*> cargv;
    cargv.reserve(argv.size() + 1);
    for (auto& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    std::vector<std::string> env;
    // Variables set further down, or that must be absent, are dropped from the copy. The equals
    // sign is part of each comparison, so DISPLAY= does not also drop a longer name that merely
    // starts with DISPLAY.
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "DISPLAY=", 8) != 0 && std::strncmp(*e, "WAYLAND_DISPLAY=", 16) != 0 &&
            std::strncmp(*e, "ALSOFT_DRIVERS=", 15) != 0)
            env.emplace_back(*e);
    // Appended after the filter has removed an inherited value, so the child sees one
    // ALSOFT_DRIVERS entry and not two that compete.
    env.emplace_back("ALSOFT_DRIVERS=null");
    std::vector<char*> cenv;
    cenv.reserve(env.size() + 1);
    for (auto& e : env) cenv.push_back(e.data());
    cenv.push_back(nullptr);

    // Each run in the same scratch directory truncates this file, so the output read back belongs
    // to the latest run. Earlier Outcome values keep their own copy in memory.
    std::string outPath = scratch.file("output.txt");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // Must come after the open of descriptor 1, because the actions run in order. Duplicating it
    // makes both streams share one file offset, so they append to each other; opening the file
    // twice would let them overwrite each other.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    Outcome r;
    // A zero return means the child exists. The wait blocks until it has ended, so the output file
    // is complete when it is read below.
    if (posix_spawn(&pid, cargv[0], &actions, nullptr, cargv.data(), cenv.data()) == 0)
        waitpid(pid, &r.status, 0);
    posix_spawn_file_actions_destroy(&actions);
    r.output = test::readFile(outPath);
    return r;
}

struct Game : ::testing::Test {
    test::TempDir scratch;
    // Initialised from scratch, and crashDir from this in turn, so the three members must keep
    // this order.
    std::string dataDir = scratch.file("data");
    std::string crashDir = dataDir + "/crashes";

    /// Opens the settings with the debug panel on and presses `button` of the crash tests, then
    /// `after` (more script lines) and a quit at `quitAt`.
    Outcome press(const std::string& button, const std::string& after = "", double quitAt = 1) {
        // Each script line starts with the second at which it runs. The settings dialog is opened
        // at 0.1 and the button pressed at 0.3, once the dialog is up. The text in `after` must
        // end with a newline: with the default quit time the last line is "1 quit", and without
        // that newline it would join the line before it.
        std::ostringstream script;
        script << "0 set DebugPanel int 1\n"
               << "0.1 click Canvas/SafeArea/MainMenu/SettingsButton\n"
               << "0.3 click Canvas/SafeArea/Settings/CrashTests/" << button << "\n"
               << after << quitAt << " quit\n";
        test::writeFile(scratch.file("press.script"), script.str());
        return start({"--script", scratch.file("press.script")});
    }
    // `extra` goes behind the standard arguments. A run with a script normally ends at its quit
    // line; a run without one relies on `seconds` to end it, as the tests that pass "0.5" do.
    Outcome start(std::vector<std::string> extra = {}, const std::string& seconds = "30") {
        std::vector<std::string> args = {"--headless", "--scene",    "1",    "--seconds",
                                         seconds,      "--data-dir", dataDir};
        args.insert(args.end(), extra.begin(), extra.end());
        return heist(args, scratch);
    }
    // Runs the binary a second time as a command-line tool on the same data directory, so the
    // report is read by a process that did not write it. Number 1 is the newest report.
    Outcome show() { return heist({"crashes", "show", "1", "--data-dir", dataDir}, scratch); }
    std::vector<crash::ReportEntry> reports() const { return crash::listReports(crashDir); }
};

TEST_F(Game, NativeFailuresEndTheGameWithOneCompleteReportNamingTheButton) {
    struct Case {
        const char* button;
        const char* handler;
        int signal;
        const char* kind;
        const char* thread;
        bool throughTerminate;  // an uncaught exception: reported whatever the build
    };
    // The two exception cases end in SIGABRT because an uncaught C++ exception reaches
    // std::terminate, which aborts. JvmException is the one case expected to fail on a thread
    // other than the main one.
    const Case cases[] = {
        {"Segfault", "OnSegfaultClick", SIGSEGV, "signal", "main", false},
        {"NativeSignal", "OnNativeSignalClick", SIGSEGV, "signal", "main", false},
        {"NativeCppException", "OnNativeCppExceptionClick", SIGABRT, "uncaught exception", "main",
         true},
        {"JvmException", "OnJvmExceptionClick", SIGABRT, "uncaught exception", "background", true},
    };
    for (const Case& c : cases) {
        // Every button starts with an empty data directory; a report left by the previous case
        // would break the count of exactly one.
        std::filesystem::remove_all(dataDir);
        Outcome r = press(c.button);
#ifdef HEIST_SANITIZED
        // Taken by the two SIGSEGV cases in a sanitized build. The exception cases fall through
        // and must pass the full checks below in that build too.
        if (!c.throughTerminate) {
            // The sanitizer's own report wins: the game's signal handlers stand aside.
            EXPECT_NE(r.output.find("AddressSanitizer"), std::string::npos) << r.output;
            EXPECT_TRUE(reports().empty()) << c.button;
            continue;
        }
#endif
        // The process has to die by the original signal even though a report was written first. A
        // handler that wrote the report and then called exit would fail here.
        EXPECT_TRUE(r.killedBy(c.signal)) << c.button << ": status " << r.status << "\n"
                                          << r.output;
        auto all = reports();
        // An assertion that stops the test, because the lines below read element 0.
        ASSERT_EQ(all.size(), 1u) << c.button << ": exactly one report";
        ASSERT_TRUE(all[0].report) << all[0].error;
        const crash::Report& report = *all[0].report;
        EXPECT_EQ(report.kind, c.kind) << c.button;
        EXPECT_TRUE(report.closedGame);
        EXPECT_EQ(report.thread, c.thread) << c.button;
        EXPECT_EQ(report.scene, "menu");
        // The button is pressed at 0.3 s, so a value above 0.2 shows that the game clock was
        // really recorded and not left at zero.
        EXPECT_GT(report.gameTime, 0.2);
        if (c.signal == SIGSEGV) {
            EXPECT_EQ(report.signal, SIGSEGV);
        }
        EXPECT_FALSE(report.stack.empty());
        EXPECT_FALSE(report.log.empty());
        // The panel logs the handler's name in the past tense before failing: OnSegfaultClick plus
        // "ed" gives OnSegfaultClicked. Finding it in the last entry shows that the log was
        // captured right up to the failure.
        EXPECT_NE(report.log.back().find(std::string(c.handler) + "ed"), std::string::npos)
            << c.button << ": the log ends with the press: " << report.log.back();
        if (std::string(c.thread) == "background") {
            EXPECT_FALSE(report.mainThreadStack.empty()) << "the main thread's stack too";
        }
        // A leading dot marks a report that is still being written, so such a name would mean the
        // crash interrupted the write.
        for (const auto& name : test::entriesOf(crashDir))
            EXPECT_NE(name[0], '.') << c.button << ": no unfinished write left: " << name;

        Outcome shown = show();
        EXPECT_TRUE(shown.exited(0)) << shown.output;
        EXPECT_NE(shown.output.find("heist::CrashReportTestPanel::" + std::string(c.handler)),
                  std::string::npos)
            << c.button << ": the symbolised stack names the handler\n"
            << shown.output;
        // Matches the file name and the colon but no line number, so edits to the panel's source
        // do not break the test.
        EXPECT_NE(shown.output.find("CrashReportTestPanel.cpp:"), std::string::npos)
            << "with its file and line";
    }
}

TEST_F(Game, AnExceptionThatNothingCatchesIsReportedAndTheGameGoesOn) {
    // The extra script line runs 0.3 s after the press. Its effect in the output is the proof that
    // the loop survived the exception.
    Outcome r = press("ManagedCrash", "0.6 set StillRunning int 1\n");
    EXPECT_TRUE(r.exited(0)) << r.status << "\n" << r.output;
    EXPECT_NE(r.output.find("OnManagedCrashClicked"), std::string::npos);
    EXPECT_NE(r.output.find("exception hook call CrashReportTestPanel.OnManagedCrashClick on "
                            "Canvas/SafeArea/Settings/CrashTests: An uncaught exception"),
              std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("set StillRunning = 1"), std::string::npos) << "the game went on";
    auto all = reports();
    ASSERT_EQ(all.size(), 1u);
    ASSERT_TRUE(all[0].report) << all[0].error;
    // This kind is for an exception the engine caught at a call into game code. "uncaught
    // exception", in the test above, is the kind that ends the process.
    EXPECT_EQ(all[0].report->kind, "unhandled exception");
    EXPECT_FALSE(all[0].report->closedGame);
    EXPECT_NE(all[0].report->where.find("OnManagedCrashClick"), std::string::npos);
}

TEST_F(Game, AMainLoopBlockedByTheNotRespondingButtonIsReportedAndTheGameGoesOn) {
    // The line at 0.6 can run only once the blocked main loop is moving again, so its output shows
    // that the hang ended and the game recovered.
    Outcome r = press("NotResponding", "0.6 set StillRunning int 1\n");
    EXPECT_TRUE(r.exited(0)) << r.status << "\n" << r.output;
    EXPECT_NE(r.output.find("OnApplicationNotRespondingClicked"), std::string::npos);
    EXPECT_NE(r.output.find("crash reporter: the game did not respond"), std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("set StillRunning = 1"), std::string::npos) << "the game went on";
    auto all = reports();
    ASSERT_EQ(all.size(), 1u) << "one report for one hang";
    ASSERT_TRUE(all[0].report) << all[0].error;
    EXPECT_EQ(all[0].report->kind, "not responding");
    EXPECT_FALSE(all[0].report->closedGame);
    Outcome shown = show();
    // The stack must hold both the function that blocks and the button handler that called it,
    // which shows it was taken from the main thread during the hang and not after it.
    EXPECT_NE(shown.output.find("heist::NativeCrashClass::triggerAnr"), std::string::npos)
        << shown.output;
    EXPECT_NE(shown.output.find("heist::CrashReportTestPanel::OnApplicationNotRespondingClick"),
              std::string::npos)
        << "the main thread's stack, caught in the handler\n"
        << shown.output;
}

TEST_F(Game, TheStartAfterACrashSaysSoOnceInTheLogAndTheMenu) {
    // Three runs share one data directory: this one crashes, the second must announce it, and the
    // third must stay silent. It asserts the signal because without a crash the later runs would
    // prove nothing.
    Outcome crashed = press("NativeCppException");
    ASSERT_TRUE(crashed.killedBy(SIGABRT)) << crashed.output;
    auto all = reports();
    ASSERT_EQ(all.size(), 1u);

    // No script is given, so nothing is pressed and the notice has to appear by itself within half
    // a second.
    Outcome next = start({}, "0.5");
    EXPECT_TRUE(next.exited(0)) << next.output;
    EXPECT_NE(next.output.find("The game closed unexpectedly last time. A crash report was saved "
                               "in " +
                               all[0].path),
              std::string::npos)
        << next.output;
    EXPECT_NE(next.output.find("shows Canvas/SafeArea/CrashClosed"), std::string::npos)
        << "the menu's dialog\n"
        << next.output;
    EXPECT_NE(next.output.find("text Canvas/SafeArea/CrashClosed/Box/Path = \"" + all[0].path),
              std::string::npos)
        << next.output;

    // The report is still on disk, so silence here means the second run remembered that it had
    // announced it.
    Outcome after = start({}, "0.5");
    EXPECT_EQ(after.output.find("closed unexpectedly"), std::string::npos) << after.output;
    EXPECT_EQ(after.output.find("CrashClosed"), std::string::npos) << after.output;
}

TEST_F(Game, ThePanelsLoggingButtonsWriteTheirLinesAndNoMore) {
    std::ostringstream script;
    script << "0 set DebugPanel int 1\n0.1 click Canvas/SafeArea/MainMenu/SettingsButton\n";
    const char* buttons[] = {"Notify", "LogException", "LogError", "LogWarning",
                             "Log",    "OutOfMemory",  "AppHang"};
    // Raised before each use, so the seven clicks fall at 0.3, 0.4 and so on up to 0.9, well
    // before the quit at 2. The stream prints six significant digits, which hides the rounding
    // error of the repeated addition.
    double t = 0.2;
    for (const char* b : buttons)
        script << (t += 0.1) << " click Canvas/SafeArea/Settings/CrashTests/" << b << "\n";
    script << "2 quit\n";
    test::writeFile(scratch.file("buttons.script"), script.str());
    Outcome r = start({"--script", scratch.file("buttons.script")});
    EXPECT_TRUE(r.exited(0)) << r.output;
    // The level is padded to ten columns in front of the text, so each match checks the level of
    // the message as well as its words.
    const char* lines[] = {
        "info      OnNotifyClicked",
        "exception std::runtime_error: This exception was sent to the exception log",
        "error     An error message was logged",
        "warning   A warning message was logged",
        "info      A message was logged",
        "info      OnOutOfMemoryClicked",
        "info      OnAppHangClicked",
    };
    for (const char* line : lines) EXPECT_NE(r.output.find(line), std::string::npos) << line;
    std::string notSupported =
        "info      The current platform does not support triggering this type of error.";
    std::size_t first = r.output.find(notSupported);
    ASSERT_NE(first, std::string::npos) << r.output;
    // Searching again from first + 1 demands a second occurrence; with a single line this find
    // would return npos.
    EXPECT_NE(r.output.find(notSupported, first + 1), std::string::npos) << "one for each";
    auto all = reports();
    ASSERT_EQ(all.size(), 1u) << "only notify sends a report";
    EXPECT_EQ(all[0].report->context, "NotifyClicked");
}

TEST_F(Game, ThePanelIsHiddenWithoutTheDebugSetting) {
    // Leaves out the DebugPanel line, and the data directory is new, so no earlier run can have
    // switched the panel on.
    test::writeFile(scratch.file("off.script"),
                    "0.1 click Canvas/SafeArea/MainMenu/SettingsButton\n"
                    "0.3 click Canvas/SafeArea/Settings/CrashTests/Segfault\n"
                    "1 quit\n");
    Outcome r = start({"--script", scratch.file("off.script")});
    EXPECT_FALSE(WIFSIGNALED(r.status)) << r.output;
    // Shows that the click was really attempted. Without this check, a script that never ran would
    // also leave no log line and no report.
    EXPECT_NE(r.output.find("click on 'Canvas/SafeArea/Settings/CrashTests/Segfault' refused"),
              std::string::npos)
        << r.output;
    EXPECT_EQ(r.output.find("OnSegfaultClicked"), std::string::npos);
    EXPECT_TRUE(reports().empty());
}

}  // namespace
}  // namespace heist
