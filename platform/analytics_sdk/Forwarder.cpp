/*
 * Moves events from the spool to the collector with two background threads. append puts a line
 * into the spool's memory; one thread syncs it to disk at an interval, or sooner when much is
 * pending; the other reads batches, inserts them and commits them once the collector has accepted
 * them. One mutex guards the wake flags and the message queue, and must not be held when calling
 * syncNow, kick or say, which lock it themselves. At stop the syncing thread ends first, so the
 * sender's last round can read what was appended. pushSpooled does the sending alone, on the
 * caller's thread.
 */
#include "platform/analytics_sdk/Forwarder.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/core/Device.h"

namespace heist {

namespace {
constexpr std::size_t kMaxMessages = 100;

std::int64_t steadyNowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::chrono::steady_clock::duration seconds(double s) {
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(std::max(0.0, s)));
}

std::string validate(const ForwarderOptions& o) {
    if (!isWebAddress(o.collector))
        return "the collector address '" + redactedAddress(o.collector) +
               "' is not an http or https address";
    if (!isEventTableName(o.table)) return "'" + o.table + "' is not a table name";
    return {};
}
}  // namespace

// Doubles the delay with each failure in a row up to the cap. With a first delay of 2 s and a cap
// of 60 s, failures 1, 2 and 3 give 2, 4 and 8 s, and the sixth gives 60 rather than 64.
double retryDelay(const ForwarderOptions& o, int failures) {
    const double d = o.firstRetryDelay * std::pow(2.0, std::max(0, failures - 1));
    return std::min(d, o.maxRetryDelay);
}

SpoolSender::SpoolSender(EventSpool& spool, const ForwarderOptions& options)
    : spool_(spool), options_(options), client_(options.collector) {
    client_.setTimeouts(options.connectTimeout, options.requestTimeout);
}

// Sends batch after batch until the spool has no more, an error comes up or `giveUp` says so.
// `giveUp` is asked between batches; cutting off a transfer under way is left to the client's
// abort check. On an error the batch is not committed, so the next call starts with the same
// events.
SpoolSender::Outcome SpoolSender::sendAll(const std::function<bool()>& giveUp) {
    Outcome out;
    while (!(giveUp && giveUp())) {
        SpoolBatch batch = spool_.readBatch(options_.batchEvents, options_.batchBytes);
        if (batch.events == 0) {
            out.damaged += batch.damaged;
            spool_.commit(batch);  // damaged lines, or a finished segment: step past them
            // readBatch steps over finished segments by itself, so a batch with neither events nor
            // damaged lines means the end was reached.
            if (batch.empty()) break;
            continue;
        }
        CollectorReply reply = client_.insertLines(options_.table, batch.body);
        // The table is created when the first insert finds it missing, and the same batch is then
        // sent again. The flag allows this once per sender, so a collector that keeps reporting an
        // unknown table ends in an error, not a loop.
        if (!reply.ok() && reply.serverCode() == ClickHouseClient::kUnknownTable &&
            !tableCreated_) {
            CollectorReply made = client_.createEventTable(options_.table);
            if (!made.ok()) {
                out.error = "cannot create the table " + options_.table + ": " + made.error;
                break;
            }
            tableCreated_ = out.createdTable = true;
            reply = client_.insertLines(options_.table, batch.body);
        }
        if (!reply.ok()) {
            out.error = reply.error;
            break;
        }
        // Here the collector has the batch but the cursor has not moved: a process ending at this
        // point sends these events again in its next run.
        if (options_.afterStoredBeforeCommit) options_.afterStoredBeforeCommit();
        spool_.commit(batch);
        out.sent += batch.events;
        out.damaged += batch.damaged;
    }
    return out;
}

std::unique_ptr<Forwarder> Forwarder::start(const std::string& dataDir, ForwarderOptions options,
                                            std::string& error) {
    error = validate(options);
    if (!error.empty()) return nullptr;
    std::unique_ptr<Forwarder> f(new Forwarder());
    f->spool_ = EventSpool::open(dataDir, error, options.segmentBytes);
    if (!f->spool_) return nullptr;
    // Must be in place before the threads start, as both loops read options_ from the beginning.
    f->options_ = std::move(options);
    f->syncer_ = std::thread([p = f.get()] { p->syncLoop(); });
    f->sender_ = std::thread([p = f.get()] { p->sendLoop(); });
    return f;
}

Forwarder::~Forwarder() {
    stop();
}

std::string Forwarder::append(std::string_view line) {
    std::string err = spool_->append(line);
    // A burst of events is written before the interval is up, so memory stays bounded.
    if (spool_->pendingBytes() >= EventSpool::kFlushBytes && !syncKicked_.exchange(true)) {
        // Holding the mutex means syncLoop is either already waiting or has yet to check the flag,
        // so the wake-up is not lost. The exchange lets one append per sync do this; the others
        // skip the lock.
        std::lock_guard lock(mutex_);
        syncWake_.notify_all();
    }
    // append does not drop events itself, since dropOldest belongs to the sender thread; it wakes
    // that thread, which enforces the bound.
    if (spool_->unsent() > options_.maxSpooledEvents) kick();
    return err;
}

void Forwarder::kick() {
    {
        std::lock_guard lock(mutex_);
        kicked_ = true;
    }
    wake_.notify_all();
}

void Forwarder::stop() {
    {
        std::lock_guard lock(mutex_);
        if (stopped_) return;
        stopped_ = true;
        stopSync_ = true;
    }
    // First everything appended goes to disk, then the sender gets its last go at it: a
    // transfer under way and the last sends get drainAtStop seconds in all.
    syncWake_.notify_all();
    if (syncer_.joinable()) syncer_.join();
    // The loop may have ended without a sync after the latest appends, so one more runs here, on
    // the calling thread.
    syncNow();
    // Set before stop_: a sender that saw stop_ with the deadline still 0 would take it as long
    // past and send nothing.
    giveUpAtMs_ = steadyNowMs() + static_cast<std::int64_t>(options_.drainAtStop * 1000);
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (sender_.joinable()) sender_.join();
}

void Forwarder::say(std::string line, bool warning) {
    std::lock_guard lock(mutex_);
    // Once the queue is full, further messages are discarded until takeMessages empties it.
    if (messages_.size() < kMaxMessages) messages_.push_back({warning, std::move(line)});
    hasMessages_ = true;
}

std::vector<Forwarder::Message> Forwarder::takeMessages() {
    std::lock_guard lock(mutex_);
    hasMessages_ = false;
    return std::exchange(messages_, {});
}

Forwarder::Stats Forwarder::stats() const {
    Stats s;
    s.appended = spool_->appended();
    s.synced = spool_->synced();
    s.unsent = spool_->unsent();
    s.lost = spool_->lost();
    s.sent = sent_;
    s.dropped = dropped_;
    s.failures = failures_;
    s.failingInARow = failingInARow_;
    return s;
}

void Forwarder::syncLoop() {
    std::unique_lock lock(mutex_);
    while (!stopSync_) {
        syncWake_.wait_for(lock, seconds(options_.syncInterval),
                           [this] { return stopSync_ || syncKicked_.load(); });
        // syncNow may call kick and say, which lock the same mutex; keeping it here would
        // deadlock.
        lock.unlock();
        syncNow();
        lock.lock();
    }
}

void Forwarder::syncNow() {
    // Cleared before the sync, so an append that comes in during it can ask for another one.
    syncKicked_ = false;
    spool_->sync();
    // A full batch on disk goes now rather than at the sender's next look.
    if (spool_->unsent() >= options_.batchEvents) kick();
    std::string error;
    if (const std::uint64_t n = spool_->takeWriteFailures(error); n > 0)
        say("analytics: " + std::to_string(n) +
            " events could not be written to the event spool: " + error);
}

void Forwarder::enforceBound() {
    const std::uint64_t unsent = spool_->unsent();
    if (unsent <= options_.maxSpooledEvents) return;
    // With 1200 unsent and a bound of 1000, the oldest 200 go. Events not yet written to a segment
    // are out of reach, so fewer may go now and the rest on a later call.
    const std::uint64_t n = spool_->dropOldest(unsent - options_.maxSpooledEvents);
    if (n == 0) return;
    dropped_ += n;
    say("analytics: the event spool holds at most " + std::to_string(options_.maxSpooledEvents) +
        " unsent events; dropped the oldest " + std::to_string(n) + " (" +
        std::to_string(dropped_.load()) + " dropped in all)");
}

void Forwarder::sendLoop() {
    const SpoolRecovery r = spool_->recover();
    if (r.waiting > 0)
        say("analytics: " + std::to_string(r.waiting) +
                " events of earlier runs wait in the event spool",
            false);
    if (r.fragments + r.lostEarlier > 0)
        say("analytics: an earlier run lost " + std::to_string(r.fragments + r.lostEarlier) +
            " events: they could not be written whole to the event spool " + spool_->folder());

    SpoolSender sender(*spool_, options_);
    // Lets the deadline from stop end a transfer that is under way; 0 means no stop has been asked
    // for.
    sender.client().setAbortCheck([this] {
        const std::int64_t at = giveUpAtMs_.load();
        return at != 0 && steadyNowMs() >= at;
    });
    const std::string where = redactedAddress(options_.collector);
    auto nextTry = std::chrono::steady_clock::now();
    std::unique_lock lock(mutex_);
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        // While the collector fails, the thread sleeps until the next try instead of the usual
        // interval. A kick still wakes it early to enforce the bound, but `due` below holds back
        // the send.
        const auto wakeAt = failingInARow_ > 0 ? nextTry : now + seconds(options_.sendInterval);
        wake_.wait_until(lock, wakeAt, [this] { return stop_ || kicked_; });
        kicked_ = false;
        const bool stopping = stop_;
        lock.unlock();
        enforceBound();
        const bool due = std::chrono::steady_clock::now() >= nextTry;
        // At stop a collector that was answering gets the rest; a failing one is not waited for.
        if ((stopping && failingInARow_ == 0) || (!stopping && due)) {
            // In normal running a stop request ends the sending after the current batch. The loop
            // then comes round once more with `stopping` set, and the rest is sent under the
            // deadline.
            SpoolSender::Outcome out = sender.sendAll(stopping ? std::function<bool()>([this] {
                return steadyNowMs() >= giveUpAtMs_.load();
            })
                                                               : std::function<bool()>([this] {
                                                                     std::lock_guard l(mutex_);
                                                                     return stop_;
                                                                 }));
            sent_ += out.sent;
            if (out.createdTable)
                say("analytics: created the event table " + options_.table + " at " + where, false);
            if (out.damaged > 0)
                say("analytics: skipped " + std::to_string(out.damaged) +
                    " damaged lines of the event spool");
            if (!out.error.empty()) {
                ++failures_;
                const int n = ++failingInARow_;
                const double delay = retryDelay(options_, n);
                nextTry = std::chrono::steady_clock::now() + seconds(delay);
                // The first failure and every tenth after it: a collector down for hours
                // should not fill the log.
                if (n == 1 || n % 10 == 0)
                    say("analytics: cannot send events to " + where + ": " + out.error + "; " +
                        std::to_string(spool_->unsent()) + " wait in the spool, next try in " +
                        std::to_string(static_cast<int>(std::ceil(delay))) + " s");
            } else if (failingInARow_ > 0) {
                failingInARow_ = 0;
                say("analytics: the collector " + where + " answers again", false);
            }
            // Appends went on during the send, and after a failure nothing more left the spool, so
            // the bound is checked again.
            enforceBound();
        }
        lock.lock();
        // Tests the value taken before the send, so a stop that arrives during a send still gets
        // its final round.
        if (stopping) break;
    }
}

// Sends what the spool holds in one go, without threads, retries or a time limit over the whole
// run. It needs the spool's lock, so it returns an error while a Forwarder has the same directory
// open. After a failed send, `sent` and `left` still tell how far it got.
PushResult pushSpooled(const std::string& dataDir, const ForwarderOptions& options) {
    PushResult result;
    result.error = validate(options);
    if (!result.error.empty()) return result;
    auto spool = EventSpool::open(dataDir, result.error, options.segmentBytes);
    if (!spool) return result;
    result.recovery = spool->recover();
    SpoolSender sender(*spool, options);
    SpoolSender::Outcome out = sender.sendAll();
    result.sent = out.sent;
    result.error = out.error;
    result.left = spool->unsent();
    return result;
}

}  // namespace heist
