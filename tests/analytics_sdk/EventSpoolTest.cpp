// The spool on its own: batches from the cursor, segments, what a reopen finds, the bound's
// dropping, damaged lines, and one process at a time.
#include <sys/resource.h>

#include <csignal>
#include <filesystem>

#include "platform/analytics_sdk/AnalyticsSdk.h"
#include "platform/analytics_sdk/EventSpool.h"
#include "tests/analytics_sdk/SdkTestSupport.h"

namespace heist {
namespace {

using test::range;

namespace fs = std::filesystem;

std::string line(std::uint64_t seq) {
    return eventLine(1718000000, "s", seq, static_cast<std::int64_t>(seq) * 10, "event");
}

std::unique_ptr<EventSpool> openSpool(const test::TempDir& dir,
                                      std::uint64_t segmentBytes = 1 << 20) {
    std::string error;
    auto s = EventSpool::open(dir.str(), error, segmentBytes);
    EXPECT_TRUE(s) << error;
    return s;
}

/// Appends events first..last and writes them to disk, as the syncing thread does.
void appendAll(EventSpool& spool, std::uint64_t first, std::uint64_t last) {
    for (std::uint64_t i = first; i <= last; ++i) ASSERT_EQ(spool.append(line(i)), "");
    ASSERT_TRUE(spool.sync());
}

std::vector<std::uint64_t> seqs(const SpoolBatch& b) {
    std::vector<std::uint64_t> out;
    for (const EventRecord& e : test::eventsIn(b.body)) out.push_back(e.seq);
    return out;
}

std::size_t segmentFiles(const test::TempDir& dir) {
    std::size_t n = 0;
    for (const auto& e : fs::directory_iterator(dir.file(EventSpool::kFolderName)))
        n += e.path().extension() == ".jsonl";
    return n;
}

TEST(EventSpool, BatchesFollowTheCursorAcrossSegmentsAndAReopenGoesOnWhereItStopped) {
    test::TempDir dir;
    {
        auto spool = openSpool(dir, 500);  // about five lines a segment
        spool->recover();
        appendAll(*spool, 1, 50);
        const std::size_t segments = segmentFiles(dir);
        EXPECT_GT(segments, 3u);
        EXPECT_EQ(spool->unsent(), 50u);

        SpoolBatch a = spool->readBatch(15, 1 << 20);
        EXPECT_EQ(seqs(a), range(1, 15));
        EXPECT_EQ(seqs(spool->readBatch(15, 1 << 20)), range(1, 15)) << "not sent: read again";
        spool->commit(a);
        EXPECT_EQ(spool->unsent(), 35u);
        EXPECT_LT(segmentFiles(dir), segments) << "segments sent whole are removed";
        SpoolBatch b = spool->readBatch(100, 1 << 20);
        EXPECT_EQ(seqs(b), range(16, 50));
        // Not committed: a kill here sends 16..50 again on the next run.
    }
    auto spool = openSpool(dir, 500);
    SpoolRecovery r = spool->recover();
    EXPECT_EQ(r.waiting, 35u);
    EXPECT_EQ(r.fragments, 0u);
    appendAll(*spool, 51, 51);
    SpoolBatch c = spool->readBatch(1000, 1 << 20);
    EXPECT_EQ(seqs(c), range(16, 51));
    spool->commit(c);
    EXPECT_EQ(spool->unsent(), 0u);
    EXPECT_TRUE(spool->readBatch(1000, 1 << 20).empty());
    EXPECT_EQ(segmentFiles(dir), 1u) << "only the segment being written is left";
}

// The syncing thread may fill and roll over segments before the sender looks at what earlier
// runs left: this run's segments are not earlier ones.
TEST(EventSpool, SegmentsWrittenBeforeRecoveryAreNotCountedTwice) {
    test::TempDir dir;
    auto spool = openSpool(dir, 300);
    appendAll(*spool, 1, 30);
    const SpoolRecovery r = spool->recover();
    EXPECT_EQ(r.waiting, 0u);
    EXPECT_EQ(spool->unsent(), 30u);
    SpoolBatch b = spool->readBatch(100, 1 << 20);
    EXPECT_EQ(seqs(b), range(1, 30));
    spool->commit(b);
    EXPECT_EQ(spool->unsent(), 0u);
}

TEST(EventSpool, ABatchStopsAtItsByteLimitOnAWholeLine) {
    test::TempDir dir;
    auto spool = openSpool(dir);
    spool->recover();
    appendAll(*spool, 1, 10);
    SpoolBatch b = spool->readBatch(100, 3 * line(1).size() - 1);
    EXPECT_EQ(seqs(b), range(1, 3));
    EXPECT_EQ(b.body.back(), '\n');
}

TEST(EventSpool, AReopenCutsFragmentsSkipsDamagedLinesAndSaysWhatWasLost) {
    test::TempDir dir;
    { openSpool(dir); }  // makes the folder and an empty first segment
    const std::string seg = dir.file(std::string(EventSpool::kFolderName) + "/000000000001.jsonl");
    test::writeFile(seg, line(1) + "garbage that is no event\n" + line(2) + line(3).substr(0, 20));

    auto spool = openSpool(dir);
    SpoolRecovery r = spool->recover();
    EXPECT_EQ(r.fragments, 1u);
    EXPECT_EQ(r.waiting, 3u);
    EXPECT_EQ(test::readFile(seg), line(1) + "garbage that is no event\n" + line(2));
    SpoolBatch b = spool->readBatch(100, 1 << 20);
    EXPECT_EQ(seqs(b), (std::vector<std::uint64_t>{1, 2}));
    EXPECT_EQ(b.damaged, 1u);
    spool->commit(b);
    EXPECT_EQ(spool->unsent(), 0u);
}

TEST(EventSpool, DroppingTakesTheOldestFirst) {
    test::TempDir dir;
    auto spool = openSpool(dir, 500);
    spool->recover();
    appendAll(*spool, 1, 40);
    EXPECT_EQ(spool->dropOldest(25), 25u);
    EXPECT_EQ(spool->unsent(), 15u);
    EXPECT_EQ(seqs(spool->readBatch(100, 1 << 20)), range(26, 40));
    EXPECT_EQ(spool->dropOldest(100), 15u) << "no more than there is";
}

TEST(EventSpool, OneProcessAtATimeAndSyncCoversWhatWasAppended) {
    test::TempDir dir;
    auto spool = openSpool(dir);
    std::string error;
    EXPECT_FALSE(EventSpool::open(dir.str(), error));
    EXPECT_NE(error.find("is in use by another heist process"), std::string::npos) << error;
    for (std::uint64_t i = 1; i <= 5; ++i) spool->append(line(i));
    EXPECT_EQ(spool->appended(), 5u);
    EXPECT_EQ(spool->synced(), 0u) << "appends wait in memory for the syncing thread";
    EXPECT_TRUE(spool->readBatch(100, 1 << 20).empty());
    EXPECT_TRUE(spool->sync());
    EXPECT_EQ(spool->synced(), 5u);
    EXPECT_EQ(seqs(spool->readBatch(100, 1 << 20)), range(1, 5));
    spool.reset();
    EXPECT_TRUE(EventSpool::open(dir.str(), error)) << "the lock goes with the spool";
}

// A cap on file sizes stands in for a full disk while the syncing thread writes.
TEST(EventSpool, AFullDiskLeavesWholeLinesAndTheNextOpenSaysHowManyWereLost) {
    test::TempDir dir;
    const int status = test::runInChild([&] {
        auto spool = openSpool(dir, 1 << 20);
        spool->recover();
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = 1000;
        setrlimit(RLIMIT_FSIZE, &limit);
        for (std::uint64_t i = 1; i <= 40; ++i) spool->append(line(i));
        if (spool->sync()) return 1;
        std::string error;
        const std::uint64_t lost = spool->takeWriteFailures(error);
        if (error.find("cannot write") == std::string::npos) return 2;
        if (lost + spool->synced() != 40 || spool->unsent() != spool->synced()) return 3;
        return static_cast<int>(lost);
    });
    ASSERT_TRUE(WIFEXITED(status));
    const int lost = WEXITSTATUS(status);
    ASSERT_GT(lost, 3) << "status " << lost;
    ASSERT_LT(lost, 40);

    auto spool = openSpool(dir);
    SpoolRecovery r = spool->recover();
    EXPECT_EQ(r.lostEarlier, static_cast<std::uint64_t>(lost));
    EXPECT_EQ(r.fragments, 0u) << "the fragment was cut at once";
    EXPECT_EQ(r.waiting, static_cast<std::uint64_t>(40 - lost));
    EXPECT_EQ(seqs(spool->readBatch(100, 1 << 20)),
              range(1, static_cast<std::uint64_t>(40 - lost)));
}

}  // namespace
}  // namespace heist
