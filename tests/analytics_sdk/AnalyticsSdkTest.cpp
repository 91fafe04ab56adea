// Event ids and times, and the hand-over of each line to the spool.
#include "platform/analytics_sdk/AnalyticsSdk.h"
#include "tests/analytics_sdk/SdkTestSupport.h"

namespace heist {
namespace {

TEST(AnalyticsSdk, EventsCarryTheirIdAndTheRunClocksTimeWhichNeverGoesBack) {
    test::TempDir dir;
    AnalyticsSdk& sdk = AnalyticsSdk::instance();
    sdk.setDirectory(dir.str());
    // "<unix seconds>-<pid>-<8 hex digits>"
    const std::string id = sdk.sessionId();
    // With no first dash, the second search starts again at position 0 and fails too, so the one
    // assertion below covers both.
    const auto dash = id.find('-'), dash2 = id.find('-', dash + 1);
    ASSERT_NE(dash2, std::string::npos) << id;
    EXPECT_EQ(id.substr(dash + 1, dash2 - dash - 1), std::to_string(::getpid())) << id;
    EXPECT_EQ(id.size() - dash2 - 1, 8u) << id;
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef", dash2 + 1), std::string::npos) << id;
    double clock = 10.0;
    // The SDK outlives this test and the function refers to a local variable, so it must be unset
    // before the test returns.
    sdk.setClock([&] { return clock; });
    sdk.logEvent("a");
    clock = 11.25;
    sdk.logEvent("b");
    // A new engine's clock starts again at zero; the run's times go on from where they were.
    double second = 0.0;
    sdk.setClock([&] { return second; });
    sdk.logEvent("c");
    second = 2.0;
    sdk.logEvent("d");
    sdk.setClock(nullptr);
    sdk.setDirectory({});

    const auto events = test::eventsIn(test::readFile(dir.file("analytics.jsonl")));
    ASSERT_EQ(events.size(), 4u);
    for (std::size_t i = 1; i < events.size(); ++i) {
        EXPECT_EQ(events[i].session, events[0].session);
        EXPECT_EQ(events[i].seq, events[i - 1].seq + 1);
    }
    // Differences are compared because the run may already have a time behind it. From 10 to 11.25
    // adds 1250 ms, the new clock's zero adds nothing, and its 2.0 adds 2000.
    EXPECT_EQ(events[1].ms - events[0].ms, 1250);
    EXPECT_EQ(events[2].ms, events[1].ms);
    EXPECT_EQ(events[3].ms - events[2].ms, 2000);
}

TEST(AnalyticsSdk, TheSpoolGetsTheLineTheFileGotAndItsFailureReachesTheCaller) {
    test::TempDir dir;
    AnalyticsSdk& sdk = AnalyticsSdk::instance();
    sdk.setDirectory(dir.str());
    std::vector<std::string> spooled;
    std::string refusal;
    // Whatever text is returned becomes the message of the error thrown to the caller. Captured by
    // reference, it can be changed between two events.
    sdk.setSpoolSink([&](std::string_view line) {
        spooled.emplace_back(line);
        return refusal;
    });
    sdk.logEvent("kept");
    refusal = "the spool is full";
    try {
        sdk.logEvent("refused");
        // Reached only if logEvent returned normally.
        ADD_FAILURE() << "no error";
    } catch (const AnalyticsSdkError& e) {
        EXPECT_STREQ(e.what(), "the spool is full");
    }
    // Detaches the sink before the locals it refers to go away; the event after it reaches the
    // file alone.
    sdk.setSpoolSink(nullptr);
    sdk.logEvent("after");
    sdk.setDirectory({});

    const std::string file = test::readFile(dir.file("analytics.jsonl"));
    ASSERT_EQ(spooled.size(), 2u);
    // The lines joined without a separator equal the start of the file, so the sink receives each
    // line with its newline, and the refused one was written as well.
    EXPECT_EQ(file.substr(0, spooled[0].size() + spooled[1].size()), spooled[0] + spooled[1]);
    EXPECT_EQ(test::eventsIn(file).size(), 3u) << "the event file keeps what the spool refused";
}

}  // namespace
}  // namespace heist
