// The forwarder against a stand-in collector on loopback: what happens when the collector is
// down, answers errors, lacks the table, or the spool overflows; and the push command's core.
#include <algorithm>
#include <set>

#include "platform/analytics_sdk/AnalyticsSdk.h"
#include "platform/analytics_sdk/Forwarder.h"
#include "tests/analytics_sdk/FakeCollector.h"

namespace heist {
namespace {

using test::range;

using test::eventually;
using test::FakeCollector;

/// Short waits, so a test sees several tries within a second.
ForwarderOptions quick(std::string collector) {
    ForwarderOptions o;
    o.collector = std::move(collector);
    o.table = "events";
    o.syncInterval = 0.02;
    o.sendInterval = 0.02;
    o.firstRetryDelay = 0.02;
    o.maxRetryDelay = 0.1;
    o.requestTimeout = 5;
    return o;
}

std::unique_ptr<Forwarder> start(const test::TempDir& dir, ForwarderOptions o) {
    std::string error;
    auto f = Forwarder::start(dir.str(), std::move(o), error);
    EXPECT_TRUE(f) << error;
    return f;
}

void appendEvents(Forwarder& f, std::uint64_t first, std::uint64_t last) {
    for (std::uint64_t i = first; i <= last; ++i)
        ASSERT_EQ(f.append(eventLine(1718000000, "s", i, 0, "e" + std::to_string(i))), "");
}

std::vector<std::uint64_t> seqsOf(const std::vector<EventRecord>& events) {
    std::vector<std::uint64_t> out;
    for (const EventRecord& e : events) out.push_back(e.seq);
    return out;
}

bool anyMessage(const std::vector<Forwarder::Message>& messages, const std::string& needle) {
    return std::any_of(messages.begin(), messages.end(), [&](const Forwarder::Message& m) {
        return m.text.find(needle) != std::string::npos;
    });
}

/// Events a reopened spool finds waiting.
std::uint64_t waitingIn(const test::TempDir& dir) {
    std::string error;
    auto spool = EventSpool::open(dir.str(), error);
    EXPECT_TRUE(spool) << error;
    return spool ? spool->recover().waiting : 0;
}

TEST(Forwarder, RetryDelaysGrowAndStopAtTheLongest) {
    ForwarderOptions o;  // 0.5 s, doubling, at most 60 s
    const std::pair<int, double> cases[] = {{1, 0.5}, {2, 1}, {3, 2}, {8, 60}, {50, 60}};
    for (auto [failures, delay] : cases)
        EXPECT_DOUBLE_EQ(retryDelay(o, failures), delay) << failures;
}

TEST(Forwarder, EventsWaitInTheSpoolWhileTheCollectorIsDownOrAnswersErrors) {
    FakeCollector failing([](const FakeCollector::Request&, int) {
        return std::pair{500,
                         std::string("Code: 241, e.displayText() = DB::Exception: Memory limit")};
    });
    const std::pair<const char*, std::string> collectors[] = {{"down", test::deadAddress()},
                                                              {"answering 500", failing.address()}};
    for (const auto& [what, address] : collectors) {
        SCOPED_TRACE(what);
        test::TempDir dir;
        auto f = start(dir, quick(address));
        appendEvents(*f, 1, 40);
        ASSERT_TRUE(eventually([&] { return f->stats().failures >= 3; }));
        f->stop();
        const Forwarder::Stats s = f->stats();
        EXPECT_EQ(s.sent, 0u);
        EXPECT_EQ(s.unsent, 40u);
        EXPECT_EQ(s.synced, 40u) << "synced at stop";
        const auto messages = f->takeMessages();
        EXPECT_TRUE(anyMessage(messages, "cannot send events to " + address)) << what;
        EXPECT_TRUE(anyMessage(messages, "40 wait in the spool"));
        f.reset();
        EXPECT_EQ(waitingIn(dir), 40u) << "the next run finds them";
    }
    EXPECT_GE(failing.requests().size(), 3u);
}

TEST(Forwarder, AfterErrorsTheCollectorGetsEveryEventOnceAndTheRecoveryIsSaid) {
    FakeCollector flaky([](const FakeCollector::Request&, int index) {
        return index < 3 ? std::pair{503, std::string("busy")} : std::pair{200, std::string()};
    });
    test::TempDir dir;
    ForwarderOptions o = quick(flaky.address());
    o.batchEvents = 70;
    auto f = start(dir, o);
    appendEvents(*f, 1, 300);
    ASSERT_TRUE(eventually([&] { return f->stats().sent == 300; }));
    f->stop();
    EXPECT_EQ(seqsOf(flaky.stored()), range(1, 300));
    for (const auto& r : flaky.requests())
        EXPECT_EQ(r.query, "INSERT INTO events FORMAT JSONEachRow");
    const auto messages = f->takeMessages();
    EXPECT_TRUE(anyMessage(messages, "answered 503: busy"));
    EXPECT_TRUE(anyMessage(messages, "answers again"));
    EXPECT_EQ(f->stats().unsent, 0u);
}

TEST(Forwarder, AMissingTableIsCreatedFromTheSchemaAndTheBatchGoesAgain) {
    FakeCollector fresh([](const FakeCollector::Request& r, int index) {
        if (index == 0)
            return std::pair{404, std::string("Code: 60, e.displayText() = DB::Exception: Table "
                                              "default.events doesn't exist.")};
        (void)r;
        return std::pair{200, std::string()};
    });
    test::TempDir dir;
    auto f = start(dir, quick(fresh.address()));
    appendEvents(*f, 1, 5);
    ASSERT_TRUE(eventually([&] { return f->stats().sent == 5; }));
    f->stop();
    const auto requests = fresh.requests();
    ASSERT_GE(requests.size(), 3u);
    EXPECT_EQ(requests[1].query, "");
    EXPECT_NE(requests[1].body.find("CREATE TABLE IF NOT EXISTS events\n"), std::string::npos)
        << requests[1].body;
    EXPECT_NE(requests[1].body.find("ReplacingMergeTree"), std::string::npos);
    EXPECT_NE(requests[1].body.find("ORDER BY (session, seq)"), std::string::npos);
    EXPECT_EQ(requests[2].body, requests[0].body);
    EXPECT_TRUE(anyMessage(f->takeMessages(), "created the event table events"));
}

TEST(Forwarder, TheBoundDropsTheOldestEventsAndSaysHowMany) {
    test::TempDir dir;
    ForwarderOptions o = quick(test::deadAddress());
    o.maxSpooledEvents = 100;
    auto f = start(dir, o);
    appendEvents(*f, 1, 250);
    ASSERT_TRUE(eventually([&] { return f->stats().dropped == 150; }));
    f->stop();
    EXPECT_EQ(f->stats().unsent, 100u);
    EXPECT_TRUE(
        anyMessage(f->takeMessages(), "holds at most 100 unsent events; dropped the oldest"));
    f.reset();

    // What is left is the newest hundred.
    FakeCollector ok([](const FakeCollector::Request&, int) {
        return std::pair{200, std::string()};
    });
    ForwarderOptions push = quick(ok.address());
    PushResult r = pushSpooled(dir.str(), push);
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.sent, 100u);
    EXPECT_EQ(r.left, 0u);
    EXPECT_EQ(seqsOf(ok.stored()), range(151, 250));
}

TEST(Forwarder, PushSendsWhatEarlierRunsLeftAndRefusesASpoolInUse) {
    test::TempDir dir;
    {
        auto f = start(dir, quick(test::deadAddress()));
        appendEvents(*f, 1, 30);
    }
    FakeCollector ok([](const FakeCollector::Request&, int) {
        return std::pair{200, std::string()};
    });
    {
        auto running = start(dir, quick(test::deadAddress()));
        PushResult busy = pushSpooled(dir.str(), quick(ok.address()));
        EXPECT_NE(busy.error.find("in use by another heist process"), std::string::npos)
            << busy.error;
        EXPECT_EQ(busy.sent, 0u);
    }
    PushResult r = pushSpooled(dir.str(), quick(ok.address()));
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.recovery.waiting, 30u);
    EXPECT_EQ(r.sent, 30u);
    EXPECT_EQ(seqsOf(ok.stored()), range(1, 30));
    // Nothing goes twice: a second push has nothing to send.
    EXPECT_EQ(pushSpooled(dir.str(), quick(ok.address())).sent, 0u);

    PushResult bad = pushSpooled(dir.str(), quick("ftp://127.0.0.1:1"));
    EXPECT_NE(bad.error.find("is not an http or https address"), std::string::npos);
    ForwarderOptions badTable = quick(ok.address());
    badTable.table = "events; DROP TABLE x";
    EXPECT_NE(pushSpooled(dir.str(), badTable).error.find("is not a table name"),
              std::string::npos);
}

TEST(Forwarder, MessagesNeverShowTheCollectorsPassword) {
    const std::pair<const char*, const char*> cases[] = {
        {"http://analyst:s3cret@127.0.0.1:18123", "http://127.0.0.1:18123"},
        {"http://127.0.0.1:18123/", "http://127.0.0.1:18123/"},
        {"https://u@host/path@x", "https://host/path@x"},
    };
    for (auto [address, shown] : cases) EXPECT_EQ(redactedAddress(address), shown);
}

}  // namespace
}  // namespace heist
