#pragma once
// The analytics service's client, as the game sees it: log an event by its bare name, and a
// readiness check of the client's dependencies.
//
// This build's client is a local sink: each event appends one JSON object on its own line to
// `analytics.jsonl` in the directory the app gives it (the data directory):
//
//   {"t": 1718000000, "session": "1718000000-4242", "name": "level_started_Play _"}
//
// `t` is wall-clock unix seconds; `session` identifies one run of the game; `name` is the
// event name exactly as given (blanks and punctuation kept, JSON-escaped). Without a
// directory events go nowhere. Nothing is sent over a network.
#include <future>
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

/// Escapes `text` as the contents of a JSON string (quotes, backslashes and control
/// characters; other bytes, UTF-8 included, pass unchanged).
std::string jsonEscape(std::string_view text);

class AnalyticsSdk {
public:
    /// The process's client.
    static AnalyticsSdk& instance();

    /// Where `analytics.jsonl` is written; empty switches recording off.
    void setDirectory(std::string dir);
    std::string directory() const;
    /// Identifier written with every event; set once per process, replaceable (tests).
    void setSessionId(std::string id);
    std::string sessionId() const;
    /// Full path of the event file, or empty without a directory.
    std::string eventFile() const;

    /// Records one event. Throws AnalyticsSdkError when the line cannot be written whole.
    void logEvent(std::string_view name);

    /// Checks whether events can be recorded. The answer comes through the future, which a
    /// client may complete on another thread: read it from the main loop.
    [[nodiscard]] std::shared_future<DependencyStatus> checkDependenciesAsync() const;

private:
    AnalyticsSdk();
    mutable std::mutex mutex_;  // a client may be used from a completion thread
    std::string dir_;
    std::string session_;
};

}  // namespace heist
