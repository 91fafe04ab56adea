#pragma once
// Forwarder: sends the analytics events of a run to a ClickHouse collector in the background.
//
// The main loop only hands each event line to the spool (EventSpool, in memory). Two
// background threads do the rest: one writes the spool's lines to disk and syncs them at least
// every syncInterval seconds, so an event is safe at most that long after it was logged (a kill
// before that may lose it); the other sends batches
// from the spool (INSERT ... FORMAT JSONEachRow) and moves the spool's cursor past what the
// collector stored. A failed send is tried again after a delay that doubles per failure up to
// maxRetryDelay; meanwhile events wait in the spool, which keeps at most maxSpooledEvents
// unsent events by dropping the oldest (counted and reported). At stop the spool is synced
// and, when the collector was answering, what is left gets up to drainAtStop seconds to go.
//
// Every event carries its id (session and seq); the collector's table collapses a batch sent
// twice (after a time-out, or a kill between sending and moving the cursor) into one copy.
//
// The threads never write the debug log: what they have to say waits in takeMessages() for
// the main loop.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/analytics_sdk/ClickHouseClient.h"
#include "platform/analytics_sdk/EventSpool.h"

namespace heist {

struct ForwarderOptions {
    std::string collector;                     ///< ClickHouse HTTP address (http://host:port)
    std::string table = "heist_events";        ///< `name` or `database.name`
    std::uint64_t maxSpooledEvents = 100'000;  ///< unsent events kept; older ones are dropped
    std::size_t batchEvents = 10'000;          ///< events per request, at most
    std::size_t batchBytes = 4 << 20;          ///< about this many bytes per request, at most
    double syncInterval = 0.5;                 ///< real seconds between syncs of the spool
    double sendInterval = 0.5;                 ///< real seconds between looks for new events
    double firstRetryDelay = 0.5;              ///< real seconds after a first failed send
    double maxRetryDelay = 60;                 ///< the longest wait between tries
    double connectTimeout = 2;                 ///< real seconds to reach the collector
    double requestTimeout = 10;                ///< real seconds one request may take
    double drainAtStop = 2;                    ///< real seconds the last sends may take at stop
    std::uint64_t segmentBytes = EventSpool::kDefaultSegmentBytes;
    /// Tests: called on the sending thread after the collector stored a batch and before the
    /// spool records it as sent (the window in which a kill makes the batch go twice).
    std::function<void()> afterStoredBeforeCommit;
};

/// Seconds to wait before the next try after `failures` (>= 1) failed sends in a row.
double retryDelay(const ForwarderOptions& o, int failures);

/// The sending side, shared by the forwarder's thread and `heist analytics push`.
class SpoolSender {
public:
    SpoolSender(EventSpool& spool, const ForwarderOptions& options);

    struct Outcome {
        std::uint64_t sent = 0;     ///< events the collector stored
        std::uint64_t damaged = 0;  ///< lines skipped as damaged
        std::string error;          ///< why sending stopped early; empty when the spool emptied
        bool createdTable = false;
    };
    /// Sends batches until the spool is empty, a send fails or `giveUp` says so.
    Outcome sendAll(const std::function<bool()>& giveUp = {});
    ClickHouseClient& client() { return client_; }

private:
    EventSpool& spool_;
    const ForwarderOptions& options_;
    ClickHouseClient client_;
    bool tableCreated_ = false;
};

class Forwarder {
public:
    /// Opens the spool in `dataDir` and starts the threads. Null with `error` set when the
    /// options or the spool are unusable.
    static std::unique_ptr<Forwarder> start(const std::string& dataDir, ForwarderOptions options,
                                            std::string& error);
    ~Forwarder();
    Forwarder(const Forwarder&) = delete;
    Forwarder& operator=(const Forwarder&) = delete;

    /// Spools one event line (ending in '\n'); main loop. Empty on success, else why the event
    /// could not be spooled.
    std::string append(std::string_view line);
    /// Syncs, gives what is left drainAtStop seconds to go, and ends the threads. Appending
    /// must have stopped. Safe to call twice.
    void stop();
    /// Asks the sender to look at the spool now rather than at its next interval.
    void kick();

    struct Message {
        bool warning = false;  ///< something went wrong (else news: a table made, a recovery)
        std::string text;
    };
    /// Lines for the debug log that the threads produced since the last call (main loop).
    std::vector<Message> takeMessages();
    bool hasMessages() const { return hasMessages_.load(std::memory_order_relaxed); }

    struct Stats {
        std::uint64_t appended = 0;  ///< events spooled by this run
        std::uint64_t synced = 0;    ///< of these, the ones on disk
        std::uint64_t sent = 0;      ///< events the collector stored (this run's and earlier)
        std::uint64_t unsent = 0;    ///< events waiting in the spool
        std::uint64_t dropped = 0;   ///< events dropped by the bound
        std::uint64_t lost = 0;      ///< events that could not be spooled
        std::uint64_t failures = 0;  ///< failed sends in all
        int failingInARow = 0;
    };
    Stats stats() const;
    const ForwarderOptions& options() const { return options_; }

private:
    Forwarder() = default;
    void sendLoop();
    void syncLoop();
    void syncNow();
    void enforceBound();
    void say(std::string line, bool warning = true);

    ForwarderOptions options_;
    std::unique_ptr<EventSpool> spool_;
    std::thread sender_, syncer_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;      // the sender's
    std::condition_variable syncWake_;  // the syncer's
    bool stop_ = false;
    bool stopSync_ = false;
    std::atomic<bool> syncKicked_{false};
    bool kicked_ = false;
    bool stopped_ = false;
    std::atomic<std::int64_t> giveUpAtMs_{0};  // steady-clock ms after which transfers abort
    std::vector<Message> messages_;
    std::atomic<bool> hasMessages_{false};
    std::atomic<std::uint64_t> sent_{0}, dropped_{0}, failures_{0};
    std::atomic<int> failingInARow_{0};
};

/// What `heist analytics push` did.
struct PushResult {
    std::uint64_t sent = 0;
    std::uint64_t left = 0;  ///< events still in the spool
    SpoolRecovery recovery;
    std::string error;  ///< empty when the spool emptied
};

/// Sends everything spooled in `dataDir` in the foreground (the game must not be using the
/// spool).
PushResult pushSpooled(const std::string& dataDir, const ForwarderOptions& options);

}  // namespace heist
