// The mission funnel worked out of event streams: which events start a run, which end it, how
// failures pair with time-ups, and the sums.
#include <gtest/gtest.h>

#include <map>

#include "analytics/MissionFunnel.h"

namespace heist {
namespace {

// Carries no sequence number; stream() fills that in, so a case lists just what it varies.
struct E {
    const char* session;
    double seconds;  // run clock
    const char* name;
};

/// Events in the order given, numbered within each session.
std::vector<FunnelEvent> stream(const std::vector<E>& es) {
    // A session seen for the first time starts at zero and is incremented before use, so numbering
    // begins at 1. Sessions a, b, a, b, b, a get 1, 1, 2, 2, 3, 3.
    std::map<std::string, std::uint64_t> next;
    std::vector<FunnelEvent> out;
    for (const E& e : es)
        out.push_back(
            {e.session, ++next[e.session], static_cast<std::int64_t>(e.seconds * 1000), e.name});
    return out;
}

struct Row {
    int mission, started, won, timeUp, failed;
    double median;  // -1: no timed win
};

// Checks the listed missions only. The reward list brings a row for each of its missions, and a
// case may leave out those it has nothing to say about.
void expectRows(const MissionFunnel& f, const std::vector<Row>& rows) {
    for (const Row& want : rows) {
        SCOPED_TRACE("mission " + std::to_string(want.mission));
        auto it = std::find_if(f.rows.begin(), f.rows.end(), [&](const MissionFunnelRow& r) {
            return r.mission == want.mission;
        });
        // Stops before the end iterator is dereferenced. It leaves this helper only, so the
        // calling test goes on with its next case.
        ASSERT_NE(it, f.rows.end());
        EXPECT_EQ(it->started, want.started);
        EXPECT_EQ(it->won, want.won);
        EXPECT_EQ(it->timeUp, want.timeUp);
        EXPECT_EQ(it->failedOther, want.failed);
        // A negative median asks for no timed win instead of comparing a number.
        if (want.median < 0)
            EXPECT_EQ(it->timedWins, 0);
        else
            EXPECT_DOUBLE_EQ(it->medianWinSeconds, want.median);
    }
}

// The index is the mission number, so these ten make mission 9 the last one.
const std::vector<int> kRewards = {300, 400, 500, 600, 700, 800, 900, 1000, 1200, 1500};

// A level choice becomes a run only when Loading follows it; a restart or a next starts one
// without that. A result with no open run still counts as a start, but has no time. A restart
// reuses the mission of the run before it, and a next after the last mission stays unnamed until
// its result tells which mission was played.
TEST(MissionFunnel, RunsStartAndEndAsTheGameReportsThem) {
    struct Case {
        const char* what;
        std::vector<E> events;
        std::vector<Row> rows;
    };
    // Times run from the start of the run that was won: the choice at 6 and success at 22.5 give
    // 16.5, and the restart at 60 with success at 100 gives 40, the failed first run left out.
    // After mission 8 is won, next starts 9 at 30, and its win at 50 gives 20. The next after 9
    // ends in Fail_5, so that run goes to mission 5. In session t the same button has no result
    // after it, and no start is counted.
    const Case cases[] = {
        {"a choice that loads, then a win timed from the choice",
         {{"s", 6, "level_started_LevelSelection_0"},
          {"s", 6, "Loading"},
          {"s", 22.5, "level_completed_Success_0"}},
         {{0, 1, 1, 0, 0, 16.5}}},
        {"a locked mission's press starts nothing",
         {{"s", 1, "level_started_LevelSelection_3"},
          {"s", 2, "level_started_LevelSelection_0"},
          {"s", 2, "Loading"},
          {"s", 9, "level_failed_Fail_0"}},
         {{3, 0, 0, 0, 0, -1}, {0, 1, 0, 0, 1, -1}}},
        {"a failure and the time-up of one run count once, as a time-up, in either order",
         {{"s", 1, "level_started_LevelSelection_1"},
          {"s", 1, "Loading"},
          {"s", 300, "level_failed_Fail_1"},
          {"s", 300, "level_failed_TimesUp!!_1"},
          {"s", 310, "level_started_LevelSelection_2"},
          {"s", 310, "Loading"},
          {"s", 600, "level_failed_TimesUp!!_2"},
          {"s", 600, "level_failed_Fail_2"}},
         {{1, 1, 0, 1, 0, -1}, {2, 1, 0, 1, 0, -1}}},
        {"a restart starts the same mission again, timed from the restart",
         {{"s", 1, "level_started_LevelSelection_4"},
          {"s", 1, "Loading"},
          {"s", 50, "level_failed_Shot_down_4"},
          {"s", 60, "level_started_GP_Pause_Restart_"},
          {"s", 100, "level_completed_Success_4"}},
         {{4, 2, 1, 0, 1, 40}}},
        {"next starts the mission its result names: the following one, or after the last a "
         "random earlier one",
         {{"s", 1, "level_started_LevelSelection_8"},
          {"s", 1, "Loading"},
          {"s", 20, "level_completed_Success_8"},
          {"s", 30, "level_started_CompleteNextBtn_8"},
          {"s", 50, "level_completed_Success_9"},
          {"s", 60, "level_started_CompleteNextBtn_9"},
          {"s", 75, "level_failed_Fail_5"}},
         {{8, 1, 1, 0, 0, 19}, {9, 1, 1, 0, 0, 20}, {5, 1, 0, 0, 1, -1}}},
        {"a run left without a result counts as started; next after the last with no result "
         "names no mission",
         {{"s", 1, "level_started_LevelSelection_6"},
          {"s", 1, "Loading"},
          {"s", 9, "level_started_GP_Success_Home_"},
          {"s", 20, "level_started_LevelSelection_6"},
          {"s", 20, "Loading"},
          {"s", 40, "level_completed_Success_6"},
          {"s", 41, "level_started_CompleteNextBtn_6"},
          {"s", 60, "level_started_GP_Pause_Home_"},
          {"t", 1, "level_started_LevelSelection_9"},
          {"t", 1, "Loading"},
          {"t", 5, "level_completed_Success_9"},
          {"t", 6, "level_started_CompleteNextBtn_9"}},
         {{6, 2, 1, 0, 0, 20}, {7, 1, 0, 0, 0, -1}, {9, 1, 1, 0, 0, 4}}},
        {"a session that starts in the gameplay scene: results with no start, untimed",
         {{"s", 3, "level_completed_Success_2"}, {"s", 9, "level_failed_TimesUp!!_2"}},
         {{2, 2, 1, 1, 0, -1}}},
        {"sessions are apart however their events are mixed; the median of two is their mean",
         {{"a", 1, "level_started_LevelSelection_0"},
          {"b", 1, "level_started_LevelSelection_0"},
          {"a", 1, "Loading"},
          {"b", 1, "Loading"},
          {"b", 21, "level_completed_Success_0"},
          {"a", 11, "level_completed_Success_0"}},
         {{0, 2, 2, 0, 0, 15}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh computation, and the same reward list decides which mission is
        // the last.
        expectRows(computeMissionFunnel(stream(c.events), kRewards), c.rows);
    }
}

TEST(MissionFunnel, CoinsComeFromTheRewardListAndTheTotalSumsEveryMission) {
    // Mission 0 is won with no start, so it is untimed. Next starts mission 1 at 2 and it is won
    // at 12, then a restart at 13 is won at 33: 10 and 20 seconds, median 15. The win of mission
    // 12 has no start either, which leaves two timed wins out of four.
    const MissionFunnel f = computeMissionFunnel(
        stream({{"s", 1, "level_completed_Success_0"},
                {"s", 2, "level_started_CompleteNextBtn_0"},
                {"s", 12, "level_completed_Success_1"},
                {"s", 13, "level_started_GP_Pause_Restart_"},
                {"s", 33, "level_completed_Success_1"},
                {"s", 34, "level_completed_Success_12"},  // a mission the list lacks
                {"s", 40, "Analytics noise"},
                {"s", 41, "level_started_Play _"}}),
        kRewards);
    // Missions of the list have rows even without events, and the indexes up to 10 below rely on
    // this count.
    ASSERT_EQ(f.rows.size(), 11u) << "the ten of the reward list, then the one it lacks";
    EXPECT_EQ(f.rows[0].coins, 300);
    EXPECT_EQ(f.rows[1].coins, 800);
    EXPECT_EQ(f.rows[10].mission, 12);
    EXPECT_EQ(f.rows[10].coins, 0);
    EXPECT_EQ(f.total.started, 4);
    EXPECT_EQ(f.total.won, 4);
    // 300 for mission 0 and twice 400 for mission 1; mission 12 has no reward and adds nothing.
    EXPECT_EQ(f.total.coins, 1100);
    EXPECT_EQ(f.total.timedWins, 2);
    EXPECT_DOUBLE_EQ(f.total.medianWinSeconds, 15);
    EXPECT_EQ(f.sessions, 1u);
    // Counts the whole stream, including the two events that have no effect on any mission.
    EXPECT_EQ(f.events, 8u);

    const std::string text = formatMissionFunnel(f, "title");
    // The newline in front ties the match to the start of a row, so the 1 cannot be the end of
    // another number. The blanks between fix the column widths.
    EXPECT_NE(text.find("\n1               2      2        0       0      15.0 s         800\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\nall             4      4        0       0      15.0 s        1100\n"),
              std::string::npos)
        << text;
}

}  // namespace
}  // namespace heist
