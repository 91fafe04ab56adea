// The crash-report test panel's handlers inside a running game: their log lines, what they
// hand to the crash reporter, and the gate that shows the panel only to developers.
#include <gtest/gtest.h>

#include <filesystem>

#include "debugpanel/CrashReportTestPanel.h"
#include "debugpanel/DebugSettingGate.h"
#include "debugpanel/DebugpanelComponents.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/crash/CrashReporter.h"
#include "platform/crash/CrashStore.h"

namespace heist {
namespace {

namespace fs = std::filesystem;

// Runs the panel's click handlers on a real object in a stepping engine, with the crash reporter
// installed on a scratch directory, and compares captured log lines and stored reports with what
// each handler should cause. SetUp installs the reporter before the panel exists, steps one frame
// and then clears the log, so tests see only what their own clicks add. Logging handlers must
// leave no report, a notify click leaves a handled one, and an escaping exception leaves an
// unhandled one. The last test uses no fixture and checks the gate that shows the panel.
struct Panel : ::testing::Test {
    // The process id and test name keep tests that run in parallel out of each other's directory.
    // It is declared before crashDir, whose initialiser reads it.
    fs::path data = fs::temp_directory_path() /
                    ("heist-panel-" + std::to_string(::getpid()) + "-" +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::string crashDir = (data / "crashes").string();
    Engine engine;
    LogCapture log;
    SceneObject* object = nullptr;
    CrashReportTestPanel* panel = nullptr;

    void SetUp() override {
        registerDebugpanelComponents();
        CrashOptions o;
        o.dataDir = data.string();
        o.fatalHandlers = false;
        o.hangWatchdog = false;
        CrashReporter::instance().install(o);
        object = engine.createObject("CrashTests");
        panel = object->addComponent<CrashReportTestPanel>();
        engine.step(1.0 / 60);
        log.clear();
    }
    void TearDown() override {
        // Uninstalled before the directory goes, so the reporter is not left installed on a
        // directory that has been deleted.
        CrashReporter::instance().uninstall();
        fs::remove_all(data);
    }
    std::vector<crash::ReportEntry> reports() const { return crash::listReports(crashDir); }
};

TEST_F(Panel, TheLoggingHandlersWriteTheirLinesAndNothingElse) {
    using L = LogLevel;
    constexpr const char* kNotSupported =
        "The current platform does not support triggering this type of error.";
    struct Case {
        // A pointer to member, so one loop can call each handler on the same panel.
        void (CrashReportTestPanel::*handler)();
        std::vector<LogCapture::Line> lines;
    };
    const Case cases[] = {
        {&CrashReportTestPanel::OnLogExceptionClick,
         {{L::Exception, "std::runtime_error: This exception was sent to the exception log"}}},
        {&CrashReportTestPanel::OnLogErrorClick, {{L::Error, "An error message was logged"}}},
        {&CrashReportTestPanel::OnLogWarningClick, {{L::Warning, "A warning message was logged"}}},
        {&CrashReportTestPanel::OnLogClick, {{L::Info, "A message was logged"}}},
        {&CrashReportTestPanel::OnOutOfMemoryClick,
         {{L::Info, "OnOutOfMemoryClicked"}, {L::Info, kNotSupported}}},
        {&CrashReportTestPanel::OnAppHangClick,
         {{L::Info, "OnAppHangClicked"}, {L::Info, kNotSupported}}},
    };
    for (const Case& c : cases) {
        log.clear();
        (panel->*c.handler)();
        // Comparing the count catches extra lines as well as missing ones, and stopping here keeps
        // the indexing below within bounds.
        ASSERT_EQ(log.lines().size(), c.lines.size()) << c.lines[0].text;
        for (std::size_t i = 0; i < c.lines.size(); ++i) {
            EXPECT_EQ(log.lines()[i].level, c.lines[i].level) << c.lines[i].text;
            EXPECT_EQ(log.lines()[i].text, c.lines[i].text);
        }
    }
    // The reporter was installed all along, so even the line at Exception level did not make a
    // report.
    EXPECT_TRUE(reports().empty()) << "logging is not reporting";
}

TEST_F(Panel, NotifySendsAReportWithTheNotifyContextAndTheGameRuns) {
    panel->OnNotifyClick();
    ASSERT_FALSE(log.lines().empty());
    EXPECT_EQ(log.lines()[0].text, "OnNotifyClicked");
    auto all = reports();
    ASSERT_EQ(all.size(), 1u);
    ASSERT_TRUE(all[0].report) << all[0].error;
    EXPECT_EQ(all[0].report->context, "NotifyClicked");
    EXPECT_EQ(all[0].report->kind, "handled exception");
    EXPECT_EQ(all[0].report->message,
              "A caught exception is being sent to the crash-report service");
    // Read after the click, so the step below shows that the engine still advances once a report
    // has been sent.
    std::uint64_t frame = engine.time().frame;
    engine.step(1.0 / 60);
    EXPECT_EQ(engine.time().frame, frame + 1);
}

TEST_F(Panel, TheManagedCrashEscapesTheHandlerAndIsReportedAsUnhandled) {
    // The call returns 1 although the handler throws: the exception is caught on the way out and
    // does not reach the test.
    EXPECT_EQ(object->sendMessage("OnManagedCrashClick"), 1);
    // The handler's own line comes first, then the exception, prefixed with the message and object
    // it escaped from. The third line is only counted.
    ASSERT_EQ(log.lines().size(), 3u);
    EXPECT_EQ(log.lines()[0].text, "OnManagedCrashClicked");
    EXPECT_EQ(log.lines()[1].level, LogLevel::Exception);
    EXPECT_EQ(log.lines()[1].text,
              "message 'OnManagedCrashClick' to CrashTests: An uncaught exception was triggered "
              "from the crash-report test panel");
    auto all = reports();
    ASSERT_EQ(all.size(), 1u);
    ASSERT_TRUE(all[0].report) << all[0].error;
    EXPECT_EQ(all[0].report->kind, "unhandled exception");
    EXPECT_EQ(all[0].report->where, "message 'OnManagedCrashClick' to CrashTests");
    engine.step(1.0 / 60);  // the game goes on
}

TEST(DebugSettingGate, ShowsItsTargetOnlyWhileTheSettingIsOn) {
    registerDebugpanelComponents();
    Engine engine;
    SceneObject* dialog = engine.createObject("Settings");
    // The dialog starts closed, so the first setActive(true) in the loop is a real opening.
    dialog->setActive(false);
    SceneObject* panel = engine.createObject("CrashTests", dialog);
    panel->setActive(false);
    dialog->addComponent<DebugSettingGate>()->target = Ref<SceneObject>(panel);
    struct Step {
        int setting;  // -1: not written
        bool shown;
    };
    // The unwritten case has to come first, because a setting written by one step stays for the
    // next. The value 2 shows the panel just as 1 does.
    for (Step s : {Step{-1, false}, Step{1, true}, Step{0, false}, Step{2, true}}) {
        if (s.setting >= 0) engine.settings().setInt("DebugPanel", s.setting);
        dialog->setActive(true);  // the dialog opens
        EXPECT_EQ(panel->activeInHierarchy(), s.shown) << "setting " << s.setting;
        dialog->setActive(false);
    }
}

}  // namespace
}  // namespace heist
