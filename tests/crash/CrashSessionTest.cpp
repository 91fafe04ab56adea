// What a start does with the reports the last runs left: announcing an unexpected close once,
// sending reports to the upload address, and the `heist crashes` command.
#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include "CrashTestSupport.h"
#include "platform/core/Log.h"
#include "platform/core/SettingsStore.h"
#include "platform/crash/CrashCommand.h"
#include "platform/crash/CrashFacts.h"
#include "platform/crash/CrashSession.h"
#include "platform/crash/CrashUploader.h"
#include "platform/crash/ReportWriter.h"

namespace heist {
namespace {

using crash::ReportFacts;

/// Writes a report as an earlier run of the game would have.
std::string leaveReport(const std::string& crashDir, const char* kind, bool closedGame) {
    // Comes before the write so that the report carries this build's facts. A later test expects
    // the frames to be named, and that is refused for a report from another build.
    crash::captureBuildFacts();
    auto scratch = std::make_unique<crash::WriterScratch>();
    ReportFacts f;
    f.kind = kind;
    f.closedGame = closedGame;
    f.message = "left by an earlier run";
    // Receives the path of the finished report. It starts out empty, so a failed write that leaves
    // it alone gives back an empty string along with the test failure.
    char path[4096] = "";
    EXPECT_TRUE(crash::writeReport(crashDir.c_str(), f, *scratch, path, sizeof path));
    return path;
}

// The sessions run inside the test program, so they must not take over its signal handling or
// watch a main loop that it does not have.
CrashOptions quiet() {
    CrashOptions o;
    o.fatalHandlers = false;
    o.hangWatchdog = false;
    return o;
}

struct Session : ::testing::Test {
    test::TempDir data;
    std::string crashDir = (data.path() / "crashes").string();
    LogCapture log;
    void SetUp() override {
        // leaveReport writes straight into this directory before any session has started, so it
        // has to exist already.
        std::filesystem::create_directories(crashDir);
        takeUnexpectedCloseNotice();  // none left over from another test
    }
};

TEST_F(Session, TheNextStartAnnouncesAnUnexpectedCloseOnce) {
    leaveReport(crashDir, "not responding", false);  // the game went on: nothing to announce
    std::string closed = leaveReport(crashDir, "signal", true);
    // Half a JSON object under a dot name, the state a run leaves when it dies while writing a
    // report.
    test::writeFile(crashDir + "/.crash-unfinished.json.tmp", "{\"format\": ");
    {
        // The announcement is made while the session is being constructed, so the log can be
        // checked right away. Of the two reports, only the one that closed the game may cause it.
        CrashSession first(data.str(), quiet());
        EXPECT_EQ(log.count("The game closed unexpectedly last time"), 1);
        EXPECT_TRUE(log.contains(closed)) << "the log says where the report is";
        EXPECT_EQ(takeUnexpectedCloseNotice(), closed) << "the menu's dialog shows it";
        EXPECT_EQ(takeUnexpectedCloseNotice(), std::nullopt) << "once";
    }
    for (const auto& name : test::entriesOf(crashDir))
        EXPECT_NE(name[0], '.') << name << ": unfinished writes are cleared away";
    // Leaves only the second session's lines to be searched.
    log.clear();
    {
        // The closing report is still there, so staying silent depends on what the first session
        // recorded and not on the report being gone.
        CrashSession second(data.str(), quiet());
        EXPECT_FALSE(log.contains("closed unexpectedly"));
        EXPECT_EQ(takeUnexpectedCloseNotice(), std::nullopt);
    }
    EXPECT_EQ(crash::listReports(crashDir).size(), 2u) << "announcing deletes nothing";
}

/// A collector on 127.0.0.1 that answers every POST with `status` and keeps the bodies.
class Collector {
public:
    Collector() {
        server_.Post("/reports", [this](const httplib::Request& req, httplib::Response& res) {
            // The handler runs on the server's own threads while the test reads the lists, so each
            // access to the lists and the status takes this mutex.
            std::lock_guard lock(mutex_);
            bodies_.push_back(req.body);
            types_.push_back(req.get_header_value("Content-Type"));
            res.status = status_;
        });
        // The port is bound before the listening thread starts, so url() is valid as soon as the
        // constructor returns. The wait below then makes sure the server is running, so that a
        // stop() soon afterwards has something to stop.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::yield();
    }
    ~Collector() {
        server_.stop();
        // stop() makes the listening call return, which lets the join finish. Destroying the
        // thread member while it is still joinable would terminate the program.
        thread_.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/reports"; }
    // Applies to requests handled from now on; answers already given keep their status.
    void answer(int status) {
        std::lock_guard lock(mutex_);
        status_ = status;
    }
    std::vector<std::string> bodies() {
        // Returns a copy made under the lock, so the caller can go through it while the server
        // keeps receiving.
        std::lock_guard lock(mutex_);
        return bodies_;
    }
    std::vector<std::string> types() {
        std::lock_guard lock(mutex_);
        return types_;
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    int status_ = 200;
    std::vector<std::string> bodies_, types_;
};

TEST_F(Session, ReportsArePostedUntilTheCollectorTakesThemAndThenNeverAgain) {
    Collector collector;
    leaveReport(crashDir, "signal", true);
    leaveReport(crashDir, "handled exception", false);
    std::atomic<bool> cancel{false};

    // A refused request still reaches the collector and its body is kept, so this round adds two
    // bodies and the accepted round two more. That makes the four counted below, and index 3 is
    // the last accepted one.
    collector.answer(500);
    crash::UploadResult refused = crash::uploadReports(crashDir, collector.url(), cancel);
    EXPECT_EQ(refused.sent, 0);
    EXPECT_EQ(refused.failed, 2);
    EXPECT_NE(refused.lastError.find("HTTP 500"), std::string::npos) << refused.lastError;
    // A refused report stays unmarked, which is what makes the next call try it again.
    for (const auto& e : crash::listReports(crashDir)) EXPECT_FALSE(e.report->uploaded);

    collector.answer(200);
    crash::UploadResult taken = crash::uploadReports(crashDir, collector.url(), cancel);
    EXPECT_EQ(taken.sent, 2);
    EXPECT_EQ(taken.failed, 0);
    for (const auto& e : crash::listReports(crashDir)) EXPECT_TRUE(e.report->uploaded);
    auto bodies = collector.bodies();
    ASSERT_EQ(bodies.size(), 4u);
    std::string error;
    EXPECT_TRUE(crash::parseReport(bodies[3], error)) << "the whole report is posted: " << error;
    EXPECT_EQ(collector.types()[3], "application/json");

    // A third call finds both reports marked as uploaded and must not even contact the collector,
    // so the body count stays at four.
    EXPECT_EQ(crash::uploadReports(crashDir, collector.url(), cancel).sent, 0);
    EXPECT_EQ(collector.bodies().size(), 4u);
}

TEST_F(Session, TheUploadAddressSettingDecidesWhetherAnythingIsSent) {
    Collector collector;
    struct Case {
        std::string setting;
        std::size_t posted;
        const char* logged;
    };
    const Case cases[] = {
        {"", 0, nullptr},
        {"file:///etc/passwd", 0, "is not an http or https address"},
        {collector.url(), 1, nullptr},
    };
    for (const Case& c : cases) {
        crash::clearReports(crashDir);
        leaveReport(crashDir, "signal", true);
        // The collector is shared by the three cases, so each compares against the count before
        // its own session.
        std::size_t before = collector.bodies().size();
        MemorySettingsStore settings;
        settings.setString(kCrashUploadKey, c.setting);
        {
            CrashSession session(data.str(), quiet());
            session.gameStarted(settings);
            // Waits for the work gameStarted began; without it the checks could run before the
            // report had been posted or its frames named.
            session.waitForBackgroundWork();
        }
        EXPECT_EQ(collector.bodies().size() - before, c.posted) << c.setting;
        if (c.logged) {
            EXPECT_TRUE(log.contains(c.logged)) << c.setting;
        }
        auto all = crash::listReports(crashDir);
        ASSERT_EQ(all.size(), 1u);
        // Checked for each setting, so naming the frames does not depend on there being an upload
        // address.
        EXPECT_TRUE(all[0].report->symbolised) << "the start names the frames of new reports";
    }
}

struct Command : Session {
    std::string out, err;
    int run(std::vector<std::string> args) {
        std::ostringstream o, e;
        args.push_back("--data-dir");
        args.push_back(data.str());
        // The data directory is passed as an option at the end of the arguments. The default given
        // here does not exist, so a command that ignored the option would find none of the
        // reports.
        int code = runCrashesCommand(args, "/nonexistent-default", o, e);
        out = o.str();
        err = e.str();
        return code;
    }
};

TEST_F(Command, ListShowAndClearReadTheReports) {
    EXPECT_EQ(run({"list"}), 0);
    EXPECT_NE(out.find("no crash reports"), std::string::npos) << out;

    leaveReport(crashDir, "handled exception", false);
    std::string newest = leaveReport(crashDir, "uncaught exception", true);
    // Cut off in the middle of a string, so it cannot be parsed. The early date in its name sorts
    // it behind the two real reports, which makes it number 3.
    test::writeFile(crashDir + "/crash-20000101-000000-1-0001.json", "{\"format\": \"heist-cr");

    EXPECT_EQ(run({"list"}), 0);
    std::istringstream lines(out);
    std::string first, second, third;
    std::getline(lines, first);
    std::getline(lines, second);
    std::getline(lines, third);
    // rfind with position 0 matches only at the very start of the line, so this checks that the
    // newest report is number 1.
    EXPECT_EQ(first.rfind("1  ", 0), 0u) << out;
    EXPECT_NE(first.find("uncaught exception: left by an earlier run"), std::string::npos) << out;
    EXPECT_NE(second.find("handled exception"), std::string::npos) << out;
    EXPECT_NE(third.find("(unreadable) crash-20000101-000000-1-0001.json"), std::string::npos)
        << "a damaged file is listed, not skipped: " << out;

    EXPECT_EQ(run({"show", "1"}), 0) << err;
    EXPECT_NE(out.find("Crash report 1 of 3"), std::string::npos) << out;
    EXPECT_NE(out.find("File:    " + newest), std::string::npos) << out;
    EXPECT_NE(out.find("Stack of the main thread"), std::string::npos) << out;
    EXPECT_EQ(run({"show"}), 0) << "the newest by default";
    // Exit code 1 means the request was valid but the report could not be read. The mistakes in
    // the table below give 2.
    EXPECT_EQ(run({"show", "3"}), 1) << "the damaged one";
    EXPECT_NE(err.find("parse error"), std::string::npos) << err;

    struct Bad {
        std::vector<std::string> args;
        const char* message;
    };
    // Three reports exist, so 4 is a proper number that is out of range and gets its own message.
    // 0 and "1x" are not accepted as report numbers at all.
    const Bad bad[] = {
        {{"show", "4"}, "there is no crash report 4 (3 in"},
        {{"show", "0"}, "needs a report number"},
        {{"show", "1x"}, "needs a report number"},
        {{"frobnicate"}, "usage: heist crashes"},
        {{}, "usage: heist crashes"},
    };
    for (const Bad& b : bad) {
        EXPECT_EQ(run(b.args), 2) << b.message;
        EXPECT_NE(err.find(b.message), std::string::npos) << err;
    }

    // The damaged file counts as a report here too, which gives three removed and an empty
    // directory.
    EXPECT_EQ(run({"clear"}), 0);
    EXPECT_NE(out.find("removed 3 crash reports"), std::string::npos) << out;
    EXPECT_TRUE(test::entriesOf(crashDir).empty());
}

}  // namespace
}  // namespace heist
