/*
 * Calls the event builders and the SDK behind them, then compares two records: the names read back
 * from the event file and the lines a LogCapture collected. The SDK is one process-wide instance,
 * and an EventLog points it at a scratch directory for as long as the EventLog lives, so one has
 * to exist before an event is sent that a test wants to read back. Failures are forced by making
 * the file impossible to open or by naming a missing directory. The builders turn such a failure
 * into a log line, while logEvent itself throws.
 */
#include <gtest/gtest.h>

#include <regex>

#include "AnalyticsTestSupport.h"
#include "analytics/CustomAnalytics.h"
#include "platform/core/Log.h"

namespace heist {
namespace {

// Drops the level of each captured line, so that a whole log compares with a literal list, count
// and order included.
std::vector<std::string> texts(const LogCapture& log) {
    std::vector<std::string> out;
    for (const auto& l : log.lines()) out.push_back(l.text);
    return out;
}

using Lines = std::vector<std::string>;

TEST(CustomAnalytics, BuildersSendOneNameAndWriteTheirLogLinesInOrder) {
    struct Case {
        const char* what;
        std::function<void()> call;
        std::string event;
        Lines log;
    };
    // The two-part start keeps its blanks and adds the second underscore even when the second part
    // is empty; the other builders turn blanks into underscores, so "Times Up" and "3" give
    // level_failed_Times_Up_3. The three-part forms leave their first argument out of the event
    // name. Log text is not always the event name: the start lines have no underscore after
    // level_started.
    const Case cases[] = {
        {"two-part start keeps blanks",
         [] { CustomAnalytics::logLevelStarted("Privacy Panel", ""); },
         "level_started_Privacy Panel_",
         {"level  Privacy Panel", "Analytics: level_startedPrivacy Panel_",
          "Analytics: logLevelStarted:Privacy Panel:"}},
        {"three-part start rewrites",
         [] { CustomAnalytics::logLevelStarted("World 1", "Bank Job", "7"); },
         "level_started_Bank_Job_7",
         {"Analytics: level_startedBank_Job_7"}},
        {"failure rewrites",
         [] { CustomAnalytics::logLevelFailed("Times Up", "3"); },
         "level_failed_Times_Up_3",
         {"Analytics: level_failed_Times_Up_3"}},
        {"three-part failure names the world",
         [] { CustomAnalytics::logLevelFailed("W 1", "Shot down", "2"); },
         "level_failed_Shot_down_2",
         {"Analytics: level_failed_Shot_down_2", "Analytics: logLevelFailed:W 1:Shot_down:2"}},
        {"completion rewrites",
         [] { CustomAnalytics::logLevelCompleted("Big Win", "-4"); },
         "level_completed_Big_Win_-4",
         {"Analytics: level_completed_Big_Win_-4"}},
        {"three-part completion",
         [] { CustomAnalytics::logLevelCompleted("w", "Big Win", "4"); },
         "level_completed_Big_Win_4",
         {"Analytics: level_completed_Big_Win_4"}},
        {"design event rewrites",
         [] { CustomAnalytics::logDesignEvent("Shop Opened"); },
         "Shop_Opened",
         {"Analytics: Shop_Opened"}},
        {"punctuation passes",
         [] { CustomAnalytics::logLevelFailed("TimesUp!!", "0"); },
         "level_failed_TimesUp!!_0",
         {"Analytics: level_failed_TimesUp!!_0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The directory name depends on the test, not on the case, so it is the emptying in the
        // constructor that leaves names() with this case's event alone.
        test::EventLog events;
        LogCapture log;
        c.call();
        EXPECT_EQ(events.names(), Lines{c.event});
        EXPECT_EQ(texts(log), c.log);
    }
}

TEST(CustomAnalytics, ASinkThatCannotWriteIsCaughtAndLoggedInsideTheBuilder) {
    test::EventLog events;
    events.breakSink();
    LogCapture log;
    EXPECT_NO_THROW(CustomAnalytics::logLevelStarted("Play ", ""));
    EXPECT_NO_THROW(CustomAnalytics::logLevelFailed("Fail", "1"));
    EXPECT_NO_THROW(CustomAnalytics::logDesignEvent("Loading"));
    auto t = texts(log);
    // Three calls give four lines: the plain first line of the two-part start, then one error for
    // each builder. The loop below indexes up to 3, so a wrong count has to stop the test here.
    ASSERT_EQ(t.size(), 4u);
    // The first line of the two-part start builder is written before the guarded part.
    EXPECT_EQ(t[0], "level  Play ");
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(t[i].rfind("Analytics: Error in Analytics: cannot open ", 0), 0u) << t[i];
        EXPECT_EQ(log.lines()[i].level, LogLevel::Error);
    }
    EXPECT_FALSE(log.contains("Analytics: level_"));
}

TEST(AnalyticsSdk, EachEventIsOneJsonLineWithTimeIdRunClockAndEscapedName) {
    test::EventLog events;
    AnalyticsSdk::instance().setSessionId("run-7");
    AnalyticsSdk::instance().logEvent("quote\" back\\ tab\t nl\n bell\x07 é");
    AnalyticsSdk::instance().logEvent("second");
    auto lines = events.lines();
    ASSERT_EQ(lines.size(), 2u);
    const std::string tail = ", \"name\": \"quote\\\" back\\\\ tab\\t nl\\n bell\\u0007 é\"}";
    // Without this the unsigned subtraction on the next line could wrap, and substr would throw.
    ASSERT_GT(lines[0].size(), tail.size());
    EXPECT_EQ(lines[0].substr(lines[0].size() - tail.size()), tail);
    const std::regex head(
        R"re(^\{"t": ([0-9]+), "session": "run-7", "seq": ([0-9]+), "ms": [0-9]+, )re");
    // The matches point into the strings held by lines, which must stay unchanged while they are
    // read.
    std::smatch first, second;
    ASSERT_TRUE(std::regex_search(lines[0], first, head)) << lines[0];
    ASSERT_TRUE(std::regex_search(lines[1], second, head)) << lines[1];
    EXPECT_GT(std::stoll(first[1]), 1'600'000'000LL) << "whole unix seconds";
    // Only the step between the two numbers is checked, since events sent earlier in the process
    // may have moved the counter.
    EXPECT_EQ(std::stoll(second[2]), std::stoll(first[2]) + 1) << "events of a run are numbered";
}

TEST(AnalyticsSdk, WithoutADirectoryEventsGoNowhereAndTheCheckSaysDisabled) {
    AnalyticsSdk::instance().setDirectory({});
    EXPECT_NO_THROW(AnalyticsSdk::instance().logEvent("x"));
    EXPECT_EQ(AnalyticsSdk::instance().checkDependenciesAsync().get(),
              DependencyStatus::UnavailableDisabled);
    test::EventLog events;
    EXPECT_EQ(AnalyticsSdk::instance().checkDependenciesAsync().get(), DependencyStatus::Available);
    // A directory that is set but absent differs from none at all: the check says invalid and
    // logEvent throws, where above the event was dropped quietly.
    AnalyticsSdk::instance().setDirectory((events.dir / "missing").string());
    EXPECT_EQ(AnalyticsSdk::instance().checkDependenciesAsync().get(),
              DependencyStatus::UnavailableInvalid);
    EXPECT_THROW(AnalyticsSdk::instance().logEvent("x"), AnalyticsSdkError);
}

}  // namespace
}  // namespace heist
