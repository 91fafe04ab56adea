/*
 * Turns raw session events into per-mission counts. Events are sorted so that each session is
 * contiguous and in order, each session is replayed through a small state machine that emits runs,
 * and the runs are tallied into rows keyed by mission index. What happened is read from event
 * names alone, and a name that is not recognised changes no state. A run whose mission is still
 * open after the replay is settled in the tally, where the reward list bounds the guess. The text
 * formatter works from the finished rows only.
 */
#include "analytics/MissionFunnel.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>
#include <optional>
#include <string_view>

namespace heist {

namespace {

enum class Kind { Other, Choice, Loading, Restart, Next, Won, TimeUp, Failed };

struct Classified {
    Kind kind = Kind::Other;
    int mission = -1;
};

// Succeeds only when the whole text is a number: "12" passes, "12x" and "" do not. On failure
// `out` may already hold the leading digits.
bool parseIndex(std::string_view s, int& out) {
    if (s.empty()) return false;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}

/// `name` is `prefix` + a mission index.
bool indexed(std::string_view name, std::string_view prefix, int& mission) {
    return name.starts_with(prefix) && parseIndex(name.substr(prefix.size()), mission);
}

Classified classify(std::string_view name) {
    Classified c;
    // The parsers write straight into the result, so a rejected name such as
    // "level_started_LevelSelection_4x" leaves mission 4 behind with kind Other. `add` returns on
    // Other before it reads the mission.
    int& n = c.mission;
    if (name == "Loading") {
        c.kind = Kind::Loading;
    } else if (name == "level_started_GP_Pause_Restart_") {
        c.kind = Kind::Restart;
    } else if (indexed(name, "level_started_LevelSelection_", n)) {
        c.kind = Kind::Choice;
    } else if (indexed(name, "level_started_CompleteNextBtn_", n)) {
        c.kind = Kind::Next;
    } else if (indexed(name, "level_failed_TimesUp!!_", n)) {
        // Must be tested before the general failure branch, which would also match this name and
        // class it as Failed.
        c.kind = Kind::TimeUp;
    } else if (name.starts_with("level_completed_") || name.starts_with("level_failed_")) {
        // "<prefix><label>_<n>": the index follows the last underscore, after a label.
        const bool won = name.starts_with("level_completed_");
        // Lengths of the two prefixes. Requiring the last underscore to lie beyond them demands a
        // label: "level_completed_Success_4" has it at 23 and gives 4, while "level_failed_7" has
        // it at 12 and stays Other.
        const std::size_t prefix = won ? 16 : 13;
        const std::size_t cut = name.rfind('_');
        if (cut != std::string_view::npos && cut > prefix && parseIndex(name.substr(cut + 1), n))
            c.kind = won ? Kind::Won : Kind::Failed;
    }
    return c;
}

enum class Result { None, Won, TimeUp, Failed };

struct Run {
    int mission = -1;  // -1: not known until its result (the next mission after the last)
    int guess = -1;    // the mission it most likely is, when not known
    // True when `startMs` is a real start time. Untimed wins are counted but kept out of the
    // median.
    bool timed = false;
    std::int64_t startMs = 0;
    Result result = Result::None;
    std::int64_t resultMs = 0;
};

Result resultOf(Kind k) {
    return k == Kind::Won ? Result::Won : k == Kind::TimeUp ? Result::TimeUp : Result::Failed;
}

/// Follows one session's events and collects its runs.
class SessionRuns {
public:
    explicit SessionRuns(std::vector<Run>& out) : out_(out) {}

    void add(const FunnelEvent& e) {
        const Classified c = classify(e.name);
        switch (c.kind) {
            case Kind::Other:
                return;
            case Kind::Choice:
                // A choice ends the run under way but starts none, since the mission may never
                // load. A second choice before the loading simply replaces the first.
                close();
                pending_ = {c.mission, e.ms};
                return;
            case Kind::Loading:
                // Without a pending choice a loading event is ignored, and a run already open
                // stays open.
                if (pending_.mission < 0) return;
                close();
                begin(pending_.mission, -1, true, pending_.ms);
                pending_ = {};
                return;
            case Kind::Restart: {
                // The mission has to be read before close() empties `open_`. With no open run the
                // last known mission is used, and an unresolved guess is promoted to the mission
                // of the new run.
                int m = last_;
                if (open_) m = open_->mission >= 0 ? open_->mission : open_->guess;
                close();
                if (m >= 0) begin(m, -1, true, e.ms);
                return;
            }
            case Kind::Next:
                close();
                pending_ = {};
                // The mission stays unknown until a result names it. After the button of mission 3
                // the guess is 4.
                begin(-1, c.mission + 1, true, e.ms);
                return;
            case Kind::Won:
            case Kind::TimeUp:
            case Kind::Failed:
                result(c.mission, resultOf(c.kind), e.ms);
                return;
        }
    }

    // A result leaves its run open so that a second event can still merge into it, so the
    // session's last run reaches the list only through this call.
    void finish() { close(); }

private:
    void begin(int mission, int guess, bool timed, std::int64_t ms) {
        open_ = Run{mission, guess, timed, ms, Result::None, 0};
        if (mission >= 0) last_ = mission;
    }
    void close() {
        if (open_) out_.push_back(*open_);
        open_.reset();
    }
    void result(int mission, Result r, std::int64_t ms) {
        if (open_ && open_->result == Result::None) {
            // Replaces whatever begin() was given, including the -1 of a run started by the next
            // button.
            open_->mission = mission;  // the result's index is the run's own
            open_->result = r;
            open_->resultMs = ms;
            last_ = mission;
            return;
        }
        if (open_ && open_->mission == mission) {
            // One run's failure and time-up events, in either order, are one time-up.
            if (open_->result == Result::Failed && r == Result::TimeUp) {
                open_->result = Result::TimeUp;
                return;
            }
            if (open_->result == Result::TimeUp && r == Result::Failed) return;
        }
        // A result with no run under way: a run of its own, timed from the choice of the same
        // mission when one is pending (a session that never showed the loading panel).
        close();
        const bool chosen = pending_.mission >= 0 && pending_.mission == mission;
        // Without a matching choice the start is unknown, so the run is marked untimed and its 0
        // is never used as a time.
        begin(mission, -1, chosen, chosen ? pending_.ms : 0);
        pending_ = {};
        open_->result = r;
        open_->resultMs = ms;
    }

    struct Choice {
        int mission = -1;  // -1: none pending
        std::int64_t ms = 0;
    };
    std::vector<Run>& out_;
    std::optional<Run> open_;
    Choice pending_;
    int last_ = -1;
};

// Takes a copy because it sorts. {30, 50, 40} gives 40 and {30, 40} gives 35.
double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void count(MissionFunnelRow& row, const Run& run, std::vector<double>& wins) {
    ++row.started;
    switch (run.result) {
        case Result::Won:
            ++row.won;
            if (run.timed) wins.push_back(static_cast<double>(run.resultMs - run.startMs) / 1000.0);
            break;
        case Result::TimeUp:
            ++row.timeUp;
            break;
        case Result::Failed:
            ++row.failedOther;
            break;
        // A run that was left counts only as started, so `started` can exceed the sum of the other
        // three counts.
        case Result::None:
            break;
    }
}

}  // namespace

MissionFunnel computeMissionFunnel(std::vector<FunnelEvent> events,
                                   const std::vector<int>& rewards) {
    MissionFunnel f;
    f.events = events.size();
    // The loop below ends a session where the id changes, so equal ids must be adjacent. Stability
    // keeps events with the same seq in their input order.
    std::stable_sort(events.begin(), events.end(), [](const FunnelEvent& a, const FunnelEvent& b) {
        return a.session != b.session ? a.session < b.session : a.seq < b.seq;
    });
    std::vector<Run> runs;
    for (std::size_t i = 0; i < events.size();) {
        SessionRuns session(runs);
        std::size_t j = i;
        for (; j < events.size() && events[j].session == events[i].session; ++j)
            session.add(events[j]);
        session.finish();
        ++f.sessions;
        i = j;
    }

    const int known = static_cast<int>(rewards.size());
    std::map<int, MissionFunnelRow> rows;
    std::map<int, std::vector<double>> wins;
    // Seeds a row for each rewarded mission, so one without runs still shows up with zeros.
    for (int m = 0; m < known; ++m) rows[m].mission = m;
    std::vector<double> allWins;
    for (Run& run : runs) {
        if (run.mission < 0) {
            // The next mission after the last one is a random earlier one: without a result
            // nothing says which.
            if (run.guess < 0 || (known > 0 && run.guess >= known)) continue;
            run.mission = run.guess;
        }
        MissionFunnelRow& row = rows[run.mission];
        row.mission = run.mission;
        count(row, run, wins[run.mission]);
    }
    for (auto& [m, row] : rows) {
        const std::vector<double>& w = wins[m];
        row.timedWins = static_cast<int>(w.size());
        row.medianWinSeconds = median(w);
        // Widened before multiplying so that large totals do not overflow int. Missions outside
        // the reward list pay 0.
        row.coins = m >= 0 && m < known ? static_cast<long long>(row.won) * rewards[m] : 0;
        allWins.insert(allWins.end(), w.begin(), w.end());
        f.total.started += row.started;
        f.total.won += row.won;
        f.total.timeUp += row.timeUp;
        f.total.failedOther += row.failedOther;
        f.total.coins += row.coins;
        f.rows.push_back(row);
    }
    f.total.mission = -1;
    f.total.timedWins = static_cast<int>(allWins.size());
    // Taken over the pooled wins, not over the row medians: {10, 20, 90} and {100} give 55, where
    // the medians 20 and 100 would average 60.
    f.total.medianWinSeconds = median(allWins);
    return f;
}

std::string formatMissionFunnel(const MissionFunnel& funnel, const std::string& title) {
    std::string out = title + "\n";
    char line[160];
    std::snprintf(line, sizeof line, "%-8s %8s %6s %8s %7s %11s %11s\n", "mission", "started",
                  "won", "time-up", "failed", "median win", "coins paid");
    out += line;
    auto row = [&](const MissionFunnelRow& r, const std::string& label) {
        char median[32] = "-";
        // The dash remains when no win was timed, which keeps "no data" apart from a real 0.0 s.
        if (r.timedWins > 0) std::snprintf(median, sizeof median, "%.1f s", r.medianWinSeconds);
        // The column widths repeat those of the heading line; change both together.
        std::snprintf(line, sizeof line, "%-8s %8d %6d %8d %7d %11s %11lld\n", label.c_str(),
                      r.started, r.won, r.timeUp, r.failedOther, median, r.coins);
        out += line;
    };
    for (const MissionFunnelRow& r : funnel.rows) row(r, std::to_string(r.mission));
    row(funnel.total, "all");
    out += "(" + std::to_string(funnel.sessions) + " sessions, " + std::to_string(funnel.events) +
           " events; failed: failures other than time-up; median win: from the mission's start "
           "to its success)\n";
    return out;
}

}  // namespace heist
