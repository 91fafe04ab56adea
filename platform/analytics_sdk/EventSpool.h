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
// The main loop appends (one write of one whole line, never waiting on the disk); a background
// thread syncs the segments to disk (sync), and the sender reads batches from the cursor and
// moves the cursor past what the collector stored (readBatch, commit). An event may be sent
// more than once (a batch sent again after a time-out or a kill between sending and commit):
// the collector keys events by their id, so a resent event replaces itself.
//
// Threads: append from one thread (the main loop); sync from any thread; open/recover,
// readBatch, commit and dropOldest from one sender thread. counts() from anywhere.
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
    auto operator<=>(const SpoolPosition&) const = default;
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

    /// Appends one event line (ending in '\n') whole or not at all; empty on success, else what
    /// went wrong (the event is then counted as lost).
    std::string append(std::string_view line);

    /// Writes what was appended to the disk (segments and folder). Events appended before a
    /// sync began are safe once it returns true.
    bool sync();

    /// Up to `maxEvents` events or about `maxBytes` from the cursor on.
    SpoolBatch readBatch(std::size_t maxEvents, std::size_t maxBytes);
    /// Moves the cursor to the end of `batch` (it was stored, or it is being dropped).
    void commit(const SpoolBatch& batch);
    /// Drops the `n` oldest unsent events; returns how many went.
    std::uint64_t dropOldest(std::uint64_t n);

    /// Events appended or found and not yet sent or dropped.
    std::uint64_t unsent() const { return unsent_.load(); }
    /// Events appended by this run; of these, the ones covered by the last finished sync.
    std::uint64_t appended() const { return appended_.load(); }
    std::uint64_t synced() const { return synced_.load(); }
    /// Events this run could not spool.
    std::uint64_t lost() const { return lostCount_.load(); }

private:
    EventSpool() = default;
    std::string segmentPath(std::uint64_t segment) const;
    void writeCursor();
    void removeSentSegments();
    std::uint64_t currentSegment() const;

    std::string folder_;
    std::uint64_t segmentBytes_ = kDefaultSegmentBytes;
    int lockFd_ = -1;
    int dirFd_ = -1;

    // Guarded by writeMutex_: the segment being appended to and the ones the syncer has yet to
    // flush after a rollover. The sender only reads `segments_` under it.
    mutable std::mutex writeMutex_;
    int currentFd_ = -1;
    std::uint64_t currentSize_ = 0;
    std::vector<int> retired_;
    std::vector<std::uint64_t> segments_;  // oldest first; the last is the current one
    bool folderDirty_ = false;
    std::uint64_t appendedUnsynced_ = 0;

    std::mutex syncMutex_;  // one sync at a time

    SpoolPosition cursor_;                        // sender thread only
    std::unique_ptr<LostEventCounter> lostFile_;  // appending thread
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
