// Delivery into a real ClickHouse server: exactly once, through kills, errors and the spool's
// bound. Each test writes to a table of its own and drops it at the end.
#include <csignal>
#include <random>

#include "platform/analytics_sdk/AnalyticsForwarding.h"
#include "platform/analytics_sdk/AnalyticsSdk.h"
#include "platform/analytics_sdk/Forwarder.h"
#include "platform/core/Engine.h"
#include "tests/analytics_sdk/SdkTestSupport.h"

namespace heist {
namespace {

using test::eventually;
using test::ScratchTable;

ForwarderOptions into(const ScratchTable& table, std::string collector = test::clickHouse()) {
    ForwarderOptions o;
    o.collector = std::move(collector);
    o.table = table.name();
    o.firstRetryDelay = 0.05;
    o.maxRetryDelay = 0.2;
    return o;
}

/// Sends what `dataDir`'s spool holds and checks it all went.
void drain(const std::string& dataDir, const ForwarderOptions& o) {
    PushResult r = pushSpooled(dataDir, o);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.left, 0u);
}

struct Counts {
    long long final = 0, distinct = 0, first = 0, last = 0;
};

Counts countsOf(ScratchTable& t, const std::string& session) {
    const std::string where = " WHERE session = '" + session + "'";
    Counts c;
    c.final = t.number("SELECT count() FROM " + t.name() + " FINAL" + where);
    c.distinct = t.number("SELECT uniqExact(seq) FROM " + t.name() + where);
    c.first = t.number("SELECT min(seq) FROM " + t.name() + where);
    c.last = t.number("SELECT max(seq) FROM " + t.name() + where);
    return c;
}

TEST(ClickHouseDelivery, TenThousandEventsOfARunArriveExactlyOnce) {
    HEIST_NEEDS_CLICKHOUSE();
    ScratchTable table;
    test::TempDir dir;
    AnalyticsSdk& sdk = AnalyticsSdk::instance();
    sdk.setDirectory(dir.str());
    const std::string session = sdk.sessionId();
    {
        // The game's own wiring: the collector and table are settings of the save.
        Engine engine;
        engine.settings().setString(kCollectorSetting, test::clickHouse());
        engine.settings().setString(kCollectorTableSetting, table.name());
        Forwarder* f = AnalyticsForwarding::install(engine, dir.str()).forwarder();
        ASSERT_NE(f, nullptr);
        for (int i = 0; i < 10000; ++i) sdk.logEvent("event " + std::to_string(i));
        ASSERT_TRUE(eventually([&] { return f->stats().sent == 10000; }, 60))
            << f->stats().sent << " sent";
    }
    sdk.setDirectory({});
    const Counts c = countsOf(table, session);
    EXPECT_EQ(c.final, 10000);
    EXPECT_EQ(c.distinct, 10000);
    EXPECT_EQ(c.last - c.first + 1, 10000);
    EXPECT_EQ(table.number("SELECT count() FROM " + table.name()), 10000) << "no batch went twice";
    EXPECT_EQ(table.scalar("SELECT name FROM " + table.name() +
                           " FINAL WHERE seq = " + std::to_string(c.first + 1234)),
              "event 1234");
}

TEST(ClickHouseDelivery, AForwarderKilledBetweenStoringABatchAndRecordingItDeliversTheRestOnce) {
    HEIST_NEEDS_CLICKHOUSE();
    ScratchTable table;
    test::TempDir dir;
    const int status = test::runInChild([&] {
        AnalyticsSdk& sdk = AnalyticsSdk::instance();
        sdk.setSessionId("killed-run");
        sdk.setDirectory(dir.str());
        ForwarderOptions o = into(table);
        o.batchEvents = 500;
        int batches = 0;
        // The third batch is in the table, and the spool does not know it yet.
        o.afterStoredBeforeCommit = [&] {
            if (++batches == 3) std::raise(SIGKILL);
        };
        std::string error;
        auto f = Forwarder::start(dir.str(), o, error);
        if (!f) return 2;
        sdk.setSpoolSink([p = f.get()](std::string_view line) { return p->append(line); });
        for (int i = 0; i < 5000; ++i) sdk.logEvent("event " + std::to_string(i));
        f->kick();
        std::this_thread::sleep_for(std::chrono::seconds(30));
        return 1;  // never killed
    });
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
    EXPECT_EQ(table.number("SELECT count() FROM " + table.name() + " FINAL"), 1500);

    drain(dir.str(), into(table));
    const Counts c = countsOf(table, "killed-run");
    EXPECT_EQ(c.final, 5000);
    EXPECT_EQ(c.distinct, 5000);
    EXPECT_EQ(c.last - c.first + 1, 5000);
    EXPECT_GE(table.number("SELECT count() FROM " + table.name()), 5000);
}

TEST(ClickHouseDelivery, KillsAtRandomMomentsLoseNoSafeEventAndDuplicateNone) {
    HEIST_NEEDS_CLICKHOUSE();
    ScratchTable table;
    std::mt19937 random(20240611);
    for (int trial = 0; trial < 6; ++trial) {
        SCOPED_TRACE(trial);
        test::TempDir dir;
        const std::string session = "trial-" + std::to_string(trial);
        int safe[2];
        ASSERT_EQ(::pipe(safe), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(safe[0]);
            AnalyticsSdk& sdk = AnalyticsSdk::instance();
            sdk.setSessionId(session);
            sdk.setDirectory(dir.str());
            ForwarderOptions o = into(table);
            o.batchEvents = 300;
            o.sendInterval = 0.01;
            o.syncInterval = 0.05;
            std::string error;
            auto f = Forwarder::start(dir.str(), o, error);
            if (!f) _exit(2);
            sdk.setSpoolSink([p = f.get()](std::string_view line) { return p->append(line); });
            for (int i = 0;; ++i) {
                sdk.logEvent("event " + std::to_string(i));
                if (i % 50 == 0) {
                    // Tells the parent how many events are safe so far.
                    const std::uint64_t n = f->stats().synced;
                    if (::write(safe[1], &n, sizeof n) != sizeof n) _exit(3);
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            }
        }
        ::close(safe[1]);
        // The kill comes at a random moment after the first synced batch, however slow the
        // machine: a fixed delay alone could kill the child before anything was safe.
        std::uint64_t safeEvents = 0;
        for (std::uint64_t n = 0; safeEvents <= 100 && ::read(safe[0], &n, sizeof n) == sizeof n;)
            safeEvents = n;
        std::this_thread::sleep_for(
            std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 600)(random)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        for (std::uint64_t n = 0; ::read(safe[0], &n, sizeof n) == sizeof n;) safeEvents = n;
        ::close(safe[0]);

        drain(dir.str(), into(table));
        const auto logged = test::eventsIn(test::readFile(dir.file("analytics.jsonl")));
        ASSERT_GT(safeEvents, 100u);
        const Counts c = countsOf(table, session);
        EXPECT_EQ(c.final, c.distinct) << "a duplicate after deduplication";
        EXPECT_GE(c.final, static_cast<long long>(safeEvents)) << "a safe event was lost";
        EXPECT_LE(c.final, static_cast<long long>(logged.size()));
        EXPECT_EQ(c.first, static_cast<long long>(logged.front().seq));
        EXPECT_EQ(c.last - c.first + 1, c.final) << "a gap";
    }
}

TEST(ClickHouseDelivery, ACollectorAnsweringErrorsKeepsTheEventsUntilItCanTakeThem) {
    HEIST_NEEDS_CLICKHOUSE();
    ScratchTable table;
    // A table of the wrong shape: every insert is refused.
    ASSERT_TRUE(
        table.client().run("CREATE TABLE " + table.name() + " (x UInt8) ENGINE = Memory").ok());
    test::TempDir dir;
    std::string error;
    auto f = Forwarder::start(dir.str(), into(table), error);
    ASSERT_TRUE(f) << error;
    for (std::uint64_t i = 1; i <= 200; ++i) f->append(eventLine(1718000000, "refused", i, 0, "e"));
    ASSERT_TRUE(eventually([&] { return f->stats().failures >= 3; }));
    EXPECT_EQ(f->stats().unsent, 200u);
    EXPECT_EQ(f->stats().sent, 0u);
    // Once the table is gone the forwarder makes it from the schema, and the events go.
    ASSERT_TRUE(table.client().run("DROP TABLE " + table.name()).ok());
    ASSERT_TRUE(eventually([&] { return f->stats().sent == 200; }));
    f->stop();
    EXPECT_EQ(countsOf(table, "refused").final, 200);
    bool created = false;
    for (const Forwarder::Message& m : f->takeMessages())
        created =
            created || m.text.find("created the event table " + table.name()) != std::string::npos;
    EXPECT_TRUE(created);
    EXPECT_EQ(table.scalar("SELECT engine FROM system.tables WHERE name = '" + table.name() + "'"),
              "ReplacingMergeTree");
}

TEST(ClickHouseDelivery, TheBoundKeepsTheNewestEventsForTheCollector) {
    HEIST_NEEDS_CLICKHOUSE();
    ScratchTable table;
    test::TempDir dir;
    {
        ForwarderOptions o = into(table, test::deadAddress());
        o.maxSpooledEvents = 300;
        std::string error;
        auto f = Forwarder::start(dir.str(), o, error);
        ASSERT_TRUE(f) << error;
        for (std::uint64_t i = 1; i <= 1000; ++i)
            f->append(eventLine(1718000000, "bounded", i, 0, "e"));
        ASSERT_TRUE(eventually([&] { return f->stats().dropped == 700; }));
    }
    drain(dir.str(), into(table));
    const Counts c = countsOf(table, "bounded");
    EXPECT_EQ(c.final, 300);
    EXPECT_EQ(c.first, 701);
    EXPECT_EQ(c.last, 1000);
}

}  // namespace
}  // namespace heist
