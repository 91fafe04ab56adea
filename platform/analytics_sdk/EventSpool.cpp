/*
 * Keeps events on disk in numbered segment files until they have been sent. Lines go into a memory
 * buffer; sync swaps that buffer out and writes it to the newest segment; readBatch reads from the
 * cursor without moving it, and commit then moves the cursor and deletes the segments behind it.
 * The syncing and the sending side meet in the segment list, under writeMutex_, and in the atomic
 * unsent count. After open, recover has to run before the first readBatch, since it cuts torn
 * lines, places the cursor and counts the backlog.
 */
#include "platform/analytics_sdk/EventSpool.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace heist {

namespace {
constexpr int kSegmentDigits = 12;

// Accepts exactly twelve digits and ".jsonl", so the cursor and lock files in the same folder are
// passed over. Twelve digits fit a 64-bit number, so the sum below cannot overflow.
bool parseSegmentName(const char* name, std::uint64_t& number) {
    const std::size_t len = std::strlen(name);
    if (len != kSegmentDigits + 6 || std::strcmp(name + kSegmentDigits, ".jsonl") != 0)
        return false;
    number = 0;
    for (int i = 0; i < kSegmentDigits; ++i) {
        if (name[i] < '0' || name[i] > '9') return false;
        number = number * 10 + static_cast<std::uint64_t>(name[i] - '0');
    }
    return true;
}

/// The bytes of the file at `path` from `offset` on, as far as it reaches now.
bool readFrom(const std::string& path, std::uint64_t offset, std::string& out) {
    out.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    // An offset at or past the end leaves `out` empty and still counts as success: there is just
    // nothing new to read.
    if (ok && static_cast<std::uint64_t>(st.st_size) > offset) {
        out.resize(static_cast<std::size_t>(static_cast<std::uint64_t>(st.st_size) - offset));
        std::size_t done = 0;
        while (done < out.size()) {
            const ssize_t n = ::pread(fd, out.data() + done, out.size() - done,
                                      static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR) continue;
            // Zero bytes means the file got shorter after fstat; what was read so far is kept and
            // the string is cut to it.
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        out.resize(done);
    }
    ::close(fd);
    return ok;
}

std::uint64_t countLines(std::string_view text) {
    return static_cast<std::uint64_t>(std::count(text.begin(), text.end(), '\n'));
}
}  // namespace

bool looksLikeEventLine(std::string_view line) {
    if (line.size() < 2 || line.front() != '{' || line.back() != '}') return false;
    // The cast matters where char is signed: the bytes of UTF-8 text would be negative there and
    // pass for control characters.
    for (char ch : line)
        if (static_cast<unsigned char>(ch) < 0x20) return false;
    return true;
}

std::unique_ptr<EventSpool> EventSpool::open(const std::string& dataDir, std::string& error,
                                             std::uint64_t segmentBytes) {
    std::unique_ptr<EventSpool> spool(new EventSpool());
    spool->folder_ = dataDir + "/" + kFolderName;
    spool->segmentBytes_ = segmentBytes > 0 ? segmentBytes : kDefaultSegmentBytes;
    const std::string& folder = spool->folder_;
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "cannot create " + folder + ": " + std::strerror(errno);
        return nullptr;
    }
    spool->lockFd_ = ::open((folder + "/lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (spool->lockFd_ < 0) {
        error = "cannot open " + folder + "/lock: " + std::strerror(errno);
        return nullptr;
    }
    // The lock is taken before the cursor or the segments are looked at, so two processes never
    // work from the same state. It does not wait, and the system drops it when the process ends,
    // even by a kill.
    if (::flock(spool->lockFd_, LOCK_EX | LOCK_NB) != 0) {
        error = errno == EWOULDBLOCK
                    ? "the event spool " + folder + " is in use by another heist process"
                    : "cannot lock " + folder + "/lock: " + std::strerror(errno);
        return nullptr;
    }
    spool->dirFd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (spool->dirFd_ < 0) {
        error = "cannot open " + folder + ": " + std::strerror(errno);
        return nullptr;
    }

    // A cursor that cannot be read counts as none: the events are sent again, and the
    // collector keeps each once.
    if (std::FILE* f = std::fopen((folder + "/cursor").c_str(), "r")) {
        unsigned long long seg = 0, off = 0;
        if (std::fscanf(f, "%llu %llu", &seg, &off) == 2) spool->cursor_ = {seg, off};
        std::fclose(f);
    }
    if (DIR* d = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(d)) {
            std::uint64_t n = 0;
            if (parseSegmentName(e->d_name, n)) spool->segments_.push_back(n);
        }
        ::closedir(d);
    }
    std::sort(spool->segments_.begin(), spool->segments_.end());
    // The new number must lie above the cursor as well as above the existing segments. With a
    // cursor of "7 4096" and no segments left, the new one is 8; reusing 7 would make the reader
    // skip the first 4096 bytes of new events. With segments 7 and 9 it is 10.
    std::uint64_t next = spool->cursor_.segment;
    if (!spool->segments_.empty()) next = std::max(next, spool->segments_.back());
    ++next;
    const std::string path = spool->segmentPath(next);
    spool->currentFd_ =
        ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (spool->currentFd_ < 0) {
        error = "cannot create " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    spool->segments_.push_back(next);
    spool->firstOwnSegment_ = next;
    // A new file's name is part of the folder, so the next sync has to sync the folder too.
    spool->folderDirty_ = true;
    spool->lostFile_ = std::make_unique<LostEventCounter>(folder + "/lost");
    spool->lostEarlier_ = spool->lostFile_->earlier();
    return spool;
}

EventSpool::~EventSpool() {
    // Writes what is still in memory. When open gave up before it had a segment, there is no
    // descriptor to write to and this is skipped.
    if (currentFd_ >= 0) sync();
    for (int fd : retired_) ::close(fd);
    if (currentFd_ >= 0) ::close(currentFd_);
    if (dirFd_ >= 0) ::close(dirFd_);
    if (lockFd_ >= 0) ::close(lockFd_);  // releases the lock
}

std::string EventSpool::segmentPath(std::uint64_t segment) const {
    char name[32];
    // The zero padding must match kSegmentDigits, or the next open would not recognise the files:
    // segment 7 becomes "000000000007.jsonl".
    std::snprintf(name, sizeof name, "%012llu.jsonl", static_cast<unsigned long long>(segment));
    return folder_ + "/" + name;
}

// Works on segments older than this run's first one. The newer ones may be growing under the
// syncing thread, and append has already counted their events.
SpoolRecovery EventSpool::recover() {
    SpoolRecovery r;
    r.lostEarlier = lostEarlier_;
    std::vector<std::uint64_t> earlier;
    {
        std::lock_guard lock(writeMutex_);
        for (std::uint64_t s : segments_)
            if (s < firstOwnSegment_) earlier.push_back(s);
    }
    std::string text;
    for (std::uint64_t s : earlier) {
        if (s < cursor_.segment) continue;  // removed below
        const int cut = cutTrailingFragment(segmentPath(s));
        if (cut > 0) ++r.fragments;
        // In the cursor's segment, counting starts at the cursor's offset, as the lines before it
        // are already sent; later segments count from 0.
        if (readFrom(segmentPath(s), s == cursor_.segment ? cursor_.offset : 0, text))
            r.waiting += countLines(text);
    }
    const std::uint64_t first = earlier.empty() ? firstOwnSegment_ : earlier.front();
    // Without a readable cursor file the cursor is {0, 0}; with segments 7 and 8 it moves to {7,
    // 0}, the oldest event there is. A cursor already at or beyond the first segment stays, and
    // the call below deletes what lies before it.
    if (cursor_.segment < first) cursor_ = {first, 0};
    removeSentSegments();
    // Added rather than assigned, because appends may have raised the count while the scan ran.
    unsent_ += r.waiting;
    return r;
}

std::string EventSpool::append(std::string_view line) {
    {
        std::lock_guard lock(pendingMutex_);
        // Checked before the copy, so the buffer never grows past the limit; a refused line leaves
        // it untouched.
        if (pending_.size() + line.size() <= kMaxPendingBytes) {
            pending_.append(line);
            ++pendingLines_;
            pendingBytes_.store(pending_.size(), std::memory_order_relaxed);
            ++appended_;
            ++unsent_;
            return {};
        }
    }
    const std::string why = "the event spool " + folder_ +
                            " is not keeping up (its disk takes no writes?); an event is lost";
    countLost(1, why);
    return why;
}

// Keeps separate tallies: the file carries the loss over to later runs, lostCount_ is this run's
// total, and lostUnreported_ is what takeWriteFailures hands out and resets.
void EventSpool::countLost(std::uint64_t n, const std::string& error) {
    std::lock_guard lock(lostMutex_);
    lostFile_->add(n);
    lostCount_ += n;
    lostUnreported_ += n;
    lastWriteError_ = error;
}

std::uint64_t EventSpool::takeWriteFailures(std::string& lastError) {
    std::lock_guard lock(lostMutex_);
    lastError = lastWriteError_;
    return std::exchange(lostUnreported_, 0);
}

// Writes `lines` in chunks that end at line ends, starting a new segment when the current one is
// full, and returns how many lines landed. After an error the remaining lines are given up and
// counted as lost; they are not kept for the next sync.
std::uint64_t EventSpool::writeLines(std::string_view lines, std::string& error) {
    std::lock_guard lock(writeMutex_);
    std::uint64_t written = 0;
    std::size_t at = 0;
    while (at < lines.size()) {
        // Up to the segment's size, in whole lines (at least one).
        const std::size_t room = currentSize_ < segmentBytes_
                                     ? static_cast<std::size_t>(segmentBytes_ - currentSize_)
                                     : 0;
        std::size_t end = lines.size();
        if (end - at > room) {
            // Cuts after the last newline that fits. With 4-byte lines and room for 10, the search
            // back from index 9 finds 7 and the chunk is 8 bytes. With room for 3 it finds none,
            // so the search goes forward and takes one whole line of 4 bytes, over the limit. A
            // hit before `at` belongs to an earlier chunk and counts as none.
            end = lines.rfind('\n', at + (room > 0 ? room - 1 : 0));
            end = end == std::string_view::npos || end < at ? lines.find('\n', at) : end;
            end = end == std::string_view::npos ? lines.size() : end + 1;
        }
        const std::string_view chunk = lines.substr(at, end - at);
        std::size_t landed = 0;
        error = appendWholeLines(currentFd_, chunk, segmentPath(segments_.back()), landed);
        written += countLines(chunk.substr(0, landed));
        currentSize_ += landed;
        if (!error.empty()) {
            const std::uint64_t lost = countLines(lines.substr(at + landed));
            unsent_ -= std::min(unsent_.load(), lost);
            countLost(lost, error);
            break;
        }
        at = end;
        if (currentSize_ < segmentBytes_) continue;
        // Roll over to a new segment, so sent segments can be removed whole. When the new one
        // cannot be made the current one keeps growing.
        const std::uint64_t next = segments_.back() + 1;
        const int fd = ::open(segmentPath(next).c_str(),
                              O_RDWR | O_APPEND | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        // Room is then 0, so each further pass writes a single line and tries the same segment
        // number again.
        if (fd < 0) continue;
        // The full segment has not been synced yet; its descriptor stays open until sync has done
        // so.
        retired_.push_back(currentFd_);
        currentFd_ = fd;
        currentSize_ = 0;
        segments_.push_back(next);
        folderDirty_ = true;
    }
    return written;
}

bool EventSpool::sync() {
    std::lock_guard once(syncMutex_);
    // Two buffers take turns, so appends reuse memory rather than grow a new string each time.
    {
        std::lock_guard lock(pendingMutex_);
        // Appends wait for this swap at most, not for the disk. The spare buffer was emptied by
        // the previous sync, so pending_ starts out empty with its old capacity.
        pending_.swap(spare_);
        pendingLines_ = 0;
        pendingBytes_.store(0, std::memory_order_relaxed);
    }
    std::string error;
    const std::uint64_t written = spare_.empty() ? 0 : writeLines(spare_, error);
    spare_.clear();
    if (spare_.capacity() > 4 * kFlushBytes) std::string().swap(spare_);  // after a burst
    if (written > 0) unsynced_ = true;
    // With nothing new since the last sync the disk is left alone, which keeps an idle program
    // from causing writes.
    if (!unsynced_ && retired_.empty() && !folderDirty_) return error.empty();
    bool ok = error.empty();
    if (::fdatasync(currentFd_) != 0) ok = false;
    for (int r : retired_) {
        if (::fdatasync(r) != 0) ok = false;
        ::close(r);
    }
    retired_.clear();
    // On failure the flag stays set, so the next sync tries the folder again even when no events
    // came in.
    if (folderDirty_ && ::fsync(dirFd_) == 0) folderDirty_ = false;
    unsynced_ = false;
    synced_ += written;
    return ok && !folderDirty_;
}

// Collects lines from the cursor across as many segments as the limits allow. The cursor stays
// where it is, so until commit the same call yields the same events again.
SpoolBatch EventSpool::readBatch(std::size_t maxEvents, std::size_t maxBytes) {
    SpoolBatch b;
    std::vector<std::uint64_t> segs;
    {
        std::lock_guard lock(writeMutex_);
        // Reading works on a copy of the list, so the syncing thread is not held up while files
        // are read. The files cannot vanish through this object meanwhile, because deletion also
        // belongs to the sender thread.
        segs = segments_;
    }
    const std::uint64_t current = segs.back();
    SpoolPosition pos = cursor_;
    std::string text;
    for (std::uint64_t s : segs) {
        if (s < pos.segment) continue;
        if (s > pos.segment) pos = {s, 0};
        if (!readFrom(segmentPath(s), pos.offset, text)) {
            if (s == current) break;
            continue;  // gone: nothing of it can be sent
        }
        std::size_t at = 0;
        bool full = false;
        while (at < text.size()) {
            const std::size_t nl = text.find('\n', at);
            // In the current segment this may be a line still being written; pos stays in front of
            // it, so a later batch reads it whole.
            if (nl == std::string::npos) break;
            const std::string_view line(text.data() + at, nl - at);
            if (looksLikeEventLine(line)) {
                b.body.append(line);
                b.body += '\n';
                ++b.events;
            } else {
                ++b.damaged;
            }
            pos.offset += nl + 1 - at;
            at = nl + 1;
            // Checked after a line is added, so one event larger than maxBytes still goes through
            // instead of blocking the spool.
            if (b.events >= maxEvents || b.body.size() >= maxBytes) {
                full = true;
                break;
            }
        }
        if (full || s == current) break;
        // A fragment in a finished segment can never become a whole line: step over it.
        if (at < text.size()) pos.offset += text.size() - at;
    }
    b.end = pos;
    return b;
}

void EventSpool::commit(const SpoolBatch& batch) {
    // A batch that ends at or before the cursor changes nothing, so committing the same batch
    // twice does not lower the count twice.
    if (batch.end <= cursor_) return;
    cursor_ = batch.end;
    const std::uint64_t consumed = batch.events + batch.damaged;
    std::uint64_t left = unsent_.load();
    // Other threads append meanwhile, so the subtraction is retried on the fresh value until it
    // takes. It stops at 0: with 3 left and 5 consumed, a plain subtraction would wrap to a huge
    // number.
    while (!unsent_.compare_exchange_weak(left, left > consumed ? left - consumed : 0)) {
    }
    // The cursor is written before the segments go, so a kill in between leaves spent segments,
    // which the next recover deletes.
    writeCursor();
    removeSentSegments();
}

// Reads and commits without sending, in steps that bound the memory used. Damaged lines count as
// dropped but not towards a batch's event limit, so the result can exceed `n`.
std::uint64_t EventSpool::dropOldest(std::uint64_t n) {
    std::uint64_t dropped = 0;
    while (dropped < n) {
        SpoolBatch b =
            readBatch(static_cast<std::size_t>(std::min<std::uint64_t>(n - dropped, 50000)),
                      std::size_t(64) << 20);
        // Nothing more is readable on disk. Events still in the append buffer cannot be dropped
        // here, so fewer than `n` may go.
        if (b.empty() && b.end == cursor_) break;
        commit(b);  // an empty batch still moves past a finished segment
        dropped += b.events + b.damaged;
    }
    return dropped;
}

void EventSpool::writeCursor() {
    // Not synced: a cursor lost with a power cut only sends some events again.
    const std::string tmp = folder_ + "/cursor.tmp";
    char text[64];
    const int len = std::snprintf(text, sizeof text, "%llu %llu\n",
                                  static_cast<unsigned long long>(cursor_.segment),
                                  static_cast<unsigned long long>(cursor_.offset));
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return;
    const bool ok = ::write(fd, text, static_cast<std::size_t>(len)) == len;
    // The old cursor file is replaced only after a complete write; otherwise it stays, and a
    // restart sends from the older position.
    if (::close(fd) == 0 && ok) std::rename(tmp.c_str(), (folder_ + "/cursor").c_str());
}

void EventSpool::removeSentSegments() {
    std::vector<std::uint64_t> gone;
    {
        std::lock_guard lock(writeMutex_);
        const std::uint64_t current = segments_.back();
        auto keep = std::remove_if(segments_.begin(), segments_.end(), [&](std::uint64_t s) {
            // The current segment stays in the list whatever the cursor says: other methods take
            // segments_.back() without checking for an empty list.
            if (s >= cursor_.segment || s == current) return false;
            gone.push_back(s);
            return true;
        });
        segments_.erase(keep, segments_.end());
    }
    // Files are deleted after the lock is released, so writes to the current segment do not wait
    // for it.
    for (std::uint64_t s : gone) ::unlink(segmentPath(s).c_str());
}

}  // namespace heist
