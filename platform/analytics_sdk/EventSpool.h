#pragma once
// EventSpool: the events waiting for the collector, on disk in the data directory.
//
//   <data dir>/analytics-spool/
//     000000000007.jsonl ...   segments: event lines, oldest first, each up to segmentBytes
//     cursor                   "<segment> <offset>": everything before it has been sent or
//                              dropped (replaced whole by rename, so a kill leaves the old or
//                              the new one)
//     lost                     events this spool could not take (see LostEventCounter)
//     lock                     held by the one process using the spool
//
// The main loop appends into memory (no system call: a write racing a sync of the same file can
// wait on the disk); a background thread writes what was appended to the segments, whole lines
// only, and syncs them to disk (sync): an event is safe once a sync that began after its append
// returned. The sender reads batches from the cursor and moves the cursor past what the
// collector stored (readBatch, commit). An event may be sent more than once (a batch sent again
// after a time-out or a kill between sending and commit): the collector keys events by their
// id, so a resent event replaces itself.
//
// Threads: append from any thread; sync from one syncing thread (and at the end); open/recover,
// readBatch, commit and dropOldest from one sender thread; the counts from anywhere.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/analytics_sdk/EventFile.h"

namespace heist {

struct SpoolPosition {
    std::uint64_t segment = 0;
    std::uint64_t offset = 0;
    bool operator==(const SpoolPosition&) const = default;
    friend bool operator<(const SpoolPosition& a, const SpoolPosition& b) {
        return a.segment != b.segment ? a.segment < b.segment : a.offset < b.offset;
    }
    friend bool operator<=(const SpoolPosition& a, const SpoolPosition& b) { return !(b < a); }
};

/// Events read from the cursor on, ready to send.
struct SpoolBatch {
    std::string body;         ///< whole event lines, each ending in '\n'
    std::size_t events = 0;   ///< lines in `body`
    std::size_t damaged = 0;  ///< lines skipped as not being event lines (disk damage)
    SpoolPosition end;        ///< where the cursor goes once the batch is stored
    bool empty() const { return events == 0 && damaged == 0; }
};

/// What opening found of earlier runs.
struct SpoolRecovery {
    std::uint64_t waiting = 0;      ///< unsent events left by earlier runs
    std::uint64_t fragments = 0;    ///< partial lines cut off (a write that never finished)
    std::uint64_t lostEarlier = 0;  ///< events earlier runs could not spool
};

class EventSpool {
public:
    static constexpr const char* kFolderName = "analytics-spool";
    static constexpr std::uint64_t kDefaultSegmentBytes = 1 << 20;

    /// Opens the spool of `dataDir` (creating the folder, 0700) and starts a new segment for this
    /// run's events. Null with `error` set when the folder cannot be made or another process
    /// holds it.
    static std::unique_ptr<EventSpool> open(const std::string& dataDir, std::string& error,
                                            std::uint64_t segmentBytes = kDefaultSegmentBytes);
    ~EventSpool();
    EventSpool(const EventSpool&) = delete;
    EventSpool& operator=(const EventSpool&) = delete;

    const std::string& folder() const { return folder_; }

    /// Scans what earlier runs left: removes segments already sent, cuts fragments, counts the
    /// waiting events (they join unsent()). Once, on the sender thread, before the first batch.
    SpoolRecovery recover();

    /// Bytes appended but not yet written beyond which the syncing thread should not wait for
    /// its interval; beyond kMaxPendingBytes appends are refused (a disk that stopped taking
    /// writes must not fill the memory).
    static constexpr std::size_t kFlushBytes = 1 << 20;
    static constexpr std::size_t kMaxPendingBytes = 64 << 20;

    /// Takes one event line (ending in '\n') for the next sync. Empty on success, else why the
    /// event was refused (it is then counted as lost).
    std::string append(std::string_view line);
    /// Bytes appended and not yet written.
    std::size_t pendingBytes() const { return pendingBytes_.load(std::memory_order_relaxed); }

    /// Writes what was appended to the segments, whole lines only, and syncs them and the
    /// folder to disk. False when something could not be written or synced (see
    /// takeWriteFailures).
    bool sync();
    /// Events a sync could not write since the last call, and the last reason.
    std::uint64_t takeWriteFailures(std::string& lastError);

    /// Up to `maxEvents` events or about `maxBytes` from the cursor on.
    SpoolBatch readBatch(std::size_t maxEvents, std::size_t maxBytes);
    /// Moves the cursor to the end of `batch` (it was stored, or it is being dropped).
    void commit(const SpoolBatch& batch);
    /// Drops the `n` oldest unsent events; returns how many went.
    std::uint64_t dropOldest(std::uint64_t n);

    /// Events appended or found and not yet sent or dropped.
    std::uint64_t unsent() const { return unsent_.load(); }
    /// Events appended by this run; of these, the ones written and synced to disk (safe).
    std::uint64_t appended() const { return appended_.load(); }
    std::uint64_t synced() const { return synced_.load(); }
    /// Events this run could not spool.
    std::uint64_t lost() const { return lostCount_.load(); }

private:
    EventSpool() = default;
    std::string segmentPath(std::uint64_t segment) const;
    void writeCursor();
    void removeSentSegments();
    std::uint64_t writeLines(std::string_view lines, std::string& error);
    void countLost(std::uint64_t n, const std::string& error);

    std::string folder_;
    std::uint64_t segmentBytes_ = kDefaultSegmentBytes;
    int lockFd_ = -1;
    int dirFd_ = -1;

    // What was appended and not yet written.
    std::mutex pendingMutex_;
    std::string pending_;
    std::uint64_t pendingLines_ = 0;
    std::atomic<std::size_t> pendingBytes_{0};

    // Guarded by writeMutex_: the segment being written and the list of segments (which the
    // sender reads). Only the syncing thread writes.
    mutable std::mutex writeMutex_;
    int currentFd_ = -1;
    std::uint64_t currentSize_ = 0;
    std::vector<std::uint64_t> segments_;  // oldest first; the last is the current one

    std::mutex syncMutex_;      // one sync at a time; guards what follows
    std::string spare_;         // the other buffer of appends
    std::vector<int> retired_;  // rolled-over segments still to be synced
    bool folderDirty_ = false;
    bool unsynced_ = false;

    SpoolPosition cursor_;               // sender thread only
    std::uint64_t firstOwnSegment_ = 0;  // this run's first segment: earlier ones are recovered

    std::mutex lostMutex_;
    std::unique_ptr<LostEventCounter> lostFile_;
    std::uint64_t lostUnreported_ = 0;
    std::string lastWriteError_;
    std::uint64_t lostEarlier_ = 0;
    std::atomic<std::uint64_t> unsent_{0};
    std::atomic<std::uint64_t> appended_{0};
    std::atomic<std::uint64_t> synced_{0};
    std::atomic<std::uint64_t> lostCount_{0};
};

/// Whether `line` has the shape of an event line ('{' ... '}' with no control characters);
/// the spool skips other lines rather than have the collector refuse a whole batch.
bool looksLikeEventLine(std::string_view line);

}  // namespace heist
