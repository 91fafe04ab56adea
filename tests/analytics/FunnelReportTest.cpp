// `heist analytics report` on the local event file of a scripted session, and its usage.
#include <filesystem>
#include <fstream>

#include "tests/analytics/SessionTestSupport.h"

namespace heist {
namespace {

namespace fs = std::filesystem;

// The process id and test name in the path keep tests that run side by side out of each other's
// files. data() only names a subdirectory; nothing here creates it.
struct Report : ::testing::Test {
    fs::path dir = fs::temp_directory_path() /
                   ("heist-report-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }
    std::string data() const { return (dir / "data").string(); }
};

TEST_F(Report, TheFunnelOfAScriptedSessionFromTheLocalFile) {
    // The unnamed stream closes at the end of this statement, so the script is complete on disk
    // before the game process opens it.
    std::ofstream(dir / "s.script") << test::kTwoWinsAndATimeUp;
    test::Outcome run = test::heist("--headless --scene 0 --seconds 100 --data-dir " + data() +
                                    " --script " + (dir / "s.script").string());
    ASSERT_EQ(run.code, 0) << run.output;
    // Shows that the countdown failed mission 2 by itself. The script then reports a time-up for
    // the same run, and the funnel has to count the two as one.
    ASSERT_NE(run.output.find("Analytics: level_failed_Fail_2"), std::string::npos)
        << "the countdown ran out";

    const std::string chart = (dir / "funnel.png").string();
    test::Outcome report =
        test::heist("analytics report --data-dir " + data() + " --chart " + chart);
    ASSERT_EQ(report.code, 0) << report.output;
    EXPECT_NE(report.output.find("Mission funnel: " + data() + "/analytics.jsonl"),
              std::string::npos)
        << report.output;
    test::expectTwoWinsAndATimeUp(report.output);
    // A PNG of the chart's size.
    std::ifstream png(chart, std::ios::binary);
    // A PNG opens with an 8-byte signature, then the length and type of its header chunk, so the
    // width is at byte 16 and the height at byte 20.
    std::string head(24, '\0');
    png.read(head.data(), 24);
    EXPECT_EQ(head.substr(1, 3), "PNG");
    // The casts matter where char is signed: 1000 is stored as 00 00 03 E8, and a sign-extended E8
    // would turn the result negative.
    const auto be32 = [&](int at) {
        return (static_cast<unsigned char>(head[at]) << 24) |
               (static_cast<unsigned char>(head[at + 1]) << 16) |
               (static_cast<unsigned char>(head[at + 2]) << 8) |
               static_cast<unsigned char>(head[at + 3]);
    };
    EXPECT_EQ(be32(16), 1000);
    EXPECT_EQ(be32(20), 560);
}

TEST_F(Report, BadCommandLinesAndMissingEventsAreSaid) {
    struct Case {
        std::string args;
        int code;
        std::string message;
    };
    // Exit code 2 stands for a command line that cannot be used, 1 for a report that fails on its
    // source or table name, and 0 for a push with nothing to send. The arguments pass through a
    // shell, so the quotes around the table name keep its semicolon from ending the command.
    const Case cases[] = {
        {"analytics", 2, "usage: heist analytics push"},
        {"analytics send", 2, "usage: heist analytics push"},
        {"analytics report --chart", 2, "--chart needs a value"},
        {"analytics push --chart x.png", 2, "unknown option '--chart'"},
        {"analytics report --table a --table b", 2, "--table is given twice"},
        {"analytics push --data-dir " + data(), 2, "no collector address"},
        {"analytics report --data-dir " + data(), 1, "cannot read " + data() + "/analytics.jsonl"},
        {"analytics report --collector http://127.0.0.1:18123 --table 'x; DROP TABLE y'", 1,
         "is not a table name"},
        {"analytics push --data-dir " + data() + " --collector http://127.0.0.1:1", 0,
         "nothing is spooled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        test::Outcome r = test::heist(c.args);
        EXPECT_EQ(r.code, c.code) << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    }
}

}  // namespace
}  // namespace heist
