// The event file on a full disk and after a kill: whole lines or nothing, and the next start
// says how many events were lost.
#include <sys/resource.h>

#include <csignal>

#include "platform/analytics_sdk/AnalyticsSdk.h"
#include "platform/analytics_sdk/EventFile.h"
#include "platform/core/Log.h"
#include "tests/analytics_sdk/SdkTestSupport.h"

namespace heist {
namespace {

using test::eventsIn;
using test::readFile;

struct SdkDirectory {
    test::TempDir dir;
    explicit SdkDirectory() { AnalyticsSdk::instance().setDirectory(dir.str()); }
    ~SdkDirectory() { AnalyticsSdk::instance().setDirectory({}); }
    std::string file() const { return dir.file("analytics.jsonl"); }
};

// A cap on file sizes stands in for a full disk: the write that crosses it lands in part and
// then fails (EFBIG), as one that runs out of space does.
TEST(EventFile, AWriteThatFailsPartWayLeavesWholeLinesAndTheNextStartCountsTheLoss) {
    SdkDirectory d;
    constexpr int kEvents = 60;
    const int status = test::runInChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 2000;  // room for some twenty lines
        setrlimit(RLIMIT_FSIZE, &limit);
        const auto lostBefore = AnalyticsSdk::instance().lostEvents();
        int failed = 0;
        for (int i = 0; i < kEvents; ++i) {
            try {
                AnalyticsSdk::instance().logEvent("level_started_Play _ " + std::to_string(i));
            } catch (const AnalyticsSdkError&) {
                ++failed;
            }
        }
        const auto lost = AnalyticsSdk::instance().lostEvents() - lostBefore;
        return static_cast<int>(lost) == failed ? failed : 0;
    });
    ASSERT_TRUE(WIFEXITED(status));
    const int failed = WEXITSTATUS(status);
    ASSERT_GT(failed, 0) << "the cap was never reached, or the loss count disagrees";

    std::string text = readFile(d.file());
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n') << "a fragment was left at the end";
    const auto events = eventsIn(text);
    EXPECT_EQ(static_cast<int>(events.size()), kEvents - failed);
    for (std::size_t i = 0; i < events.size(); ++i)
        EXPECT_EQ(events[i].name, "level_started_Play _ " + std::to_string(i));

    // The next start: one warning with the count, and recording goes on in whole lines.
    LogCapture log;
    AnalyticsSdk::instance().setDirectory(d.dir.str());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Warning);
    EXPECT_NE(log.lines()[0].text.find("an earlier run lost " + std::to_string(failed) + " events"),
              std::string::npos)
        << log.lines()[0].text;
    AnalyticsSdk::instance().logEvent("after");
    EXPECT_EQ(eventsIn(readFile(d.file())).back().name, "after");
    // ...and it is said once: the start after that is quiet.
    log.clear();
    AnalyticsSdk::instance().setDirectory(d.dir.str());
    EXPECT_TRUE(log.lines().empty());
}

TEST(EventFile, AFragmentLeftByAKilledWriteIsCutOffOnTheNextStart) {
    SdkDirectory d;
    AnalyticsSdk::instance().logEvent("first");
    AnalyticsSdk::instance().logEvent("second");
    const std::string whole = readFile(d.file());
    test::writeFile(d.file(), whole + "{\"t\": 1718000000, \"session\": \"x\", \"se");

    LogCapture log;
    AnalyticsSdk::instance().setDirectory(d.dir.str());
    EXPECT_EQ(
        log.count("an earlier run lost 1 event: it could not be written whole to " + d.file()), 1);
    EXPECT_EQ(readFile(d.file()), whole);
    AnalyticsSdk::instance().logEvent("third");
    const auto events = eventsIn(readFile(d.file()));
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[2].name, "third");
}

TEST(EventFile, CuttingAFragment) {
    struct Case {
        const char* content;
        int result;
        const char* after;
    };
    const Case cases[] = {
        {"", 0, ""},
        {"a\nb\n", 0, "a\nb\n"},
        {"a\nb", 1, "a\n"},
        {"no newline at all", 1, ""},
    };
    test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        const std::string path = dir.file("f");
        test::writeFile(path, c.content);
        EXPECT_EQ(cutTrailingFragment(path), c.result);
        EXPECT_EQ(readFile(path), c.after);
    }
    // A fragment longer than one read of the backward scan.
    const std::string path = dir.file("long");
    test::writeFile(path, "line\n" + std::string(10000, 'x'));
    EXPECT_EQ(cutTrailingFragment(path), 1);
    EXPECT_EQ(readFile(path), "line\n");
    EXPECT_EQ(cutTrailingFragment(dir.file("missing")), 0);
}

TEST(EventFile, TheLossCounterKeepsItsCountAcrossOpensAndStartsAgainFromZero) {
    test::TempDir dir;
    const std::string path = dir.file("lost");
    {
        LostEventCounter c(path);
        EXPECT_EQ(c.earlier(), 0u);
        c.add();
        c.add(4);
        EXPECT_EQ(c.thisRun(), 5u);
    }
    {
        LostEventCounter c(path);
        EXPECT_EQ(c.earlier(), 5u);
    }
    LostEventCounter c(path);
    EXPECT_EQ(c.earlier(), 0u);
}

}  // namespace
}  // namespace heist
