#pragma once
// The mission funnel: per mission, how many runs started, were won, failed by time-up and
// failed otherwise, the median time to win and the coins paid, worked out from the analytics
// events (names and the run clock's times) of any number of sessions.
//
// The level events carry the mission index. Within one session, in event order:
//   "level_started_LevelSelection_<n>"  mission n chosen in the menu (also a locked one);
//   "Loading"                           the chosen mission loads: its run starts (at the
//                                       choice's time);
//   "level_started_GP_Pause_Restart_"   the current mission starts again;
//   "level_started_CompleteNextBtn_<n>" the next mission starts (its index is the one the run's
//                                       result carries; without a result, n + 1);
//   "level_completed_Success_<n>"       the run is won;
//   "level_failed_TimesUp!!_<n>"        the run failed by time-up;
//   "level_failed_<label>_<n>"          the run failed. A failure and a time-up of one run (in
//                                       either order) count once, as a time-up.
// A result with no run under way counts as a run of its own with no start time (a session that
// began in the gameplay scene). A run with no result was left (home, quit). Time to win is
// from the run's start to its success event. Coins paid are the wins times the mission's entry
// of the reward list.
#include <cstdint>
#include <string>
#include <vector>

namespace heist {

struct FunnelEvent {
    std::string session;
    std::uint64_t seq = 0;  ///< order within the session
    std::int64_t ms = 0;    ///< run clock, milliseconds
    std::string name;
};

struct MissionFunnelRow {
    int mission = 0;  ///< 0-based mission index
    int started = 0;
    int won = 0;
    int timeUp = 0;
    int failedOther = 0;
    int timedWins = 0;            ///< wins whose start time is known
    double medianWinSeconds = 0;  ///< over timedWins; 0 when there are none
    long long coins = 0;
};

struct MissionFunnel {
    std::vector<MissionFunnelRow> rows;  ///< every mission of the reward list, then any other seen
    MissionFunnelRow total;              ///< mission -1; the median over every timed win
    std::size_t sessions = 0;
    std::size_t events = 0;
};

/// Works the funnel out of `events` (any order: they are sorted by session and seq).
/// `rewards[i]` is the coins paid for mission i.
MissionFunnel computeMissionFunnel(std::vector<FunnelEvent> events,
                                   const std::vector<int>& rewards);

/// The funnel as a text table, one line per mission and a total, under `title`.
std::string formatMissionFunnel(const MissionFunnel& funnel, const std::string& title);

/// Draws the funnel as a bar chart (started, won, time-up, failed per mission) into a PNG
/// file. False with `error` set when it cannot be written.
bool writeMissionFunnelChart(const MissionFunnel& funnel, const std::string& title,
                             const std::string& path, std::string& error);

}  // namespace heist
