// A scripted session of the game forwarded to a real ClickHouse server, and the funnel report
// read back from it. Skips without a server ($HEIST_TEST_CLICKHOUSE).
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/analytics_sdk/ClickHouseClient.h"
#include "tests/analytics/SessionTestSupport.h"

namespace heist {
namespace {

namespace fs = std::filesystem;

TEST(SessionClickHouse, AHeadlessSessionsEventsCanBeQueriedAndReportedFromTheCollector) {
    const char* server = std::getenv("HEIST_TEST_CLICKHOUSE");
    if (!server || !*server)
        GTEST_SKIP() << "needs a ClickHouse server: set HEIST_TEST_CLICKHOUSE (e.g. "
                        "http://127.0.0.1:18123), or run scripts/clickhouse-tests.sh";
    const fs::path dir =
        fs::temp_directory_path() / ("heist-session-ch-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string data = (dir / "data").string();
    const std::string table = "heist_test_session_" + std::to_string(::getpid());
    const std::string collector = server;

    for (const std::string& set :
         {"AnalyticsCollectorUrl string " + collector, "AnalyticsCollectorTable string " + table}) {
        test::Outcome s = test::heist("settings --data-dir " + data + " set " + set);
        ASSERT_EQ(s.code, 0) << s.output;
    }
    std::ofstream(dir / "s.script") << test::kTwoWinsAndATimeUp;
    test::Outcome run = test::heist("--headless --scene 0 --seconds 100 --data-dir " + data +
                                    " --script " + (dir / "s.script").string());
    ASSERT_EQ(run.code, 0) << run.output;
    EXPECT_NE(
        run.output.find("analytics: forwarding events to " + collector + " (table " + table + ")"),
        std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("wait in the spool"), std::string::npos);

    // Nothing is left to push: the run sent everything before it ended.
    test::Outcome push = test::heist("analytics push --data-dir " + data);
    EXPECT_EQ(push.code, 0) << push.output;
    EXPECT_NE(push.output.find("sent 0 events"), std::string::npos) << push.output;
    EXPECT_NE(push.output.find("0 left in the spool"), std::string::npos) << push.output;

    // The collector and table come from the save's settings; the local file is not read.
    fs::remove(dir / "data" / "analytics.jsonl");
    test::Outcome report =
        test::heist("analytics report --data-dir " + data + " --chart " + (dir / "f.png").string());
    ASSERT_EQ(report.code, 0) << report.output;
    EXPECT_NE(report.output.find("Mission funnel: " + collector + ", table " + table),
              std::string::npos)
        << report.output;
    test::expectTwoWinsAndATimeUp(report.output);

    ClickHouseClient(collector).run("DROP TABLE IF EXISTS " + table);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace heist
