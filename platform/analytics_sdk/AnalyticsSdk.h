#pragma once
// The analytics service's client, as the game sees it: log an event by its bare name, and a
// readiness check of the client's dependencies.
//
// Each event appends one JSON object on its own line to `analytics.jsonl` in the directory the
// app gives it (the data directory):
//
//   {"t": 1718000000, "session": "1718000000-4242-9c1f0e7a", "seq": 12, "ms": 83350,
//    "name": "level_started_Play _"}                                    (one line in the file)
//
// `t` is wall-clock unix seconds; `session` identifies one run of the game (unique across
// machines: time, process and a random part); `seq` counts the run's events from 1, so
// (session, seq) is the event's id; `ms` is the run's clock in milliseconds (unscaled real
// time since the run began: the engine's clock once one is attached, so headless runs keep
// their stepped time); `name` is the event name exactly as given (blanks and punctuation kept,
// JSON-escaped). A line is written whole or not at all (see EventFile.h); the next start says
// how many events a run could not write. Without a directory events go nowhere.
//
// When a forwarder is attached (AnalyticsForwarding, with a collector address set), each line
// also goes to the event spool, from which it is sent to the collector in the background.
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>

namespace heist {

/// A failure to record an event (the sink cannot write: read-only or full disk, no such
/// directory).
class AnalyticsSdkError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Result of the readiness check.
enum class DependencyStatus {
    Available,            ///< usable
    UnavailableDisabled,  ///< no place to record events is configured
    UnavailableInvalid,   ///< the configured place is not a writable directory
    UnavailableOther,
};

/// Name of a status for log lines ("Available", "UnavailableInvalid", ...).
std::string_view dependencyStatusName(DependencyStatus s);

class LostEventCounter;

/// Escapes `text` as the contents of a JSON string (quotes, backslashes and control
/// characters; other bytes, UTF-8 included, pass unchanged).
std::string jsonEscape(std::string_view text);

class AnalyticsSdk {
public:
    /// The process's client.
    static AnalyticsSdk& instance();

    /// Where `analytics.jsonl` is written; empty switches recording off. Opening a directory
    /// cuts a line fragment an earlier run left at the end of the file and logs a warning when
    /// earlier runs lost events.
    void setDirectory(std::string dir);
    std::string directory() const;
    /// Identifier written with every event; set once per process, replaceable (tests).
    void setSessionId(std::string id);
    std::string sessionId() const;
    /// Full path of the event file, or empty without a directory.
    std::string eventFile() const;

    /// The run's clock in seconds (unscaled real time); null: the client's own steady clock.
    /// Times stay increasing across a change of clock.
    void setClock(std::function<double()> seconds);
    /// Receives every event line after the event file (the forwarder's spool); returns why a
    /// line could not be taken, or empty. Null detaches it.
    void setSpoolSink(std::function<std::string(std::string_view)> sink);

    /// Records one event. Throws AnalyticsSdkError when the line cannot be written whole to the
    /// event file or the spool (the event is then counted as lost).
    void logEvent(std::string_view name);
    /// Events of this process that could not be written to the event file.
    std::uint64_t lostEvents() const;

    /// Checks whether events can be recorded. The answer comes through the future, which a
    /// client may complete on another thread: read it from the main loop.
    [[nodiscard]] std::shared_future<DependencyStatus> checkDependenciesAsync() const;

private:
    AnalyticsSdk();
    ~AnalyticsSdk();
    std::int64_t nowMs();
    mutable std::mutex mutex_;  // a client may be used from a completion thread
    std::string dir_;
    std::string session_;
    std::uint64_t seq_ = 0;
    std::function<double()> clock_;
    std::int64_t clockBaseMs_ = 0;  // added to the clock's reading
    std::int64_t lastMs_ = 0;
    std::function<std::string(std::string_view)> spool_;
    std::unique_ptr<LostEventCounter> lost_;
    std::uint64_t lostThisProcess_ = 0;
};

/// One event line as logEvent writes it, ending in '\n'.
std::string eventLine(long long unixSeconds, std::string_view session, std::uint64_t seq,
                      std::int64_t ms, std::string_view name);

}  // namespace heist
