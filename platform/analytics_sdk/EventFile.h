#pragma once
// Line files that stay whole on a full disk: the event file and the spool's segments.
//
// A write that fails part-way (no space left, a file-size limit, an I/O error) leaves a
// fragment, and the next line appended to it would make one invalid line of two events. Every
// append here either lands whole or is cut back to the last newline, and a fragment left by a
// process that died mid-write is cut when the file is next opened. Events that could not be
// written are counted in a small file of their own, so the next start can say how many a run
// lost even when the disk was full at the time.
#include <cstdint>
#include <string>
#include <string_view>

namespace heist {

/// Appends `line` (one line ending in '\n') to the file at `path`, creating it private to the
/// player (0600) when missing. On failure the file ends where it ended before, and the result
/// says what went wrong; empty on success.
std::string appendWholeLine(const std::string& path, std::string_view line);

/// appendWholeLine on a descriptor opened with O_RDWR | O_APPEND; `name` names the file in
/// messages.
std::string appendWholeLine(int fd, std::string_view line, std::string_view name);

/// Appends `lines` (whole lines, each ending in '\n') to an O_RDWR | O_APPEND descriptor. On a
/// failure part-way the file is cut back to the end of the last line that landed whole;
/// `landed` gets the bytes of `lines` that did (a prefix of whole lines).
std::string appendWholeLines(int fd, std::string_view lines, std::string_view name,
                             std::size_t& landed);

/// Cuts the bytes after the last '\n' of an open file (a fragment of a line whose write did not
/// finish). 1 when a fragment was cut, 0 when the file ends on a whole line (or is empty), -1
/// when it cannot be read or cut.
int cutTrailingFragment(int fd);
/// cutTrailingFragment on the file at `path`; 0 when the file does not exist.
int cutTrailingFragment(const std::string& path);

/// The number of events a run could not record, kept in a file of fixed size that is rewritten
/// in place: overwriting its few bytes needs no new space on a full disk.
class LostEventCounter {
public:
    LostEventCounter() = default;
    /// Opens the counter at `path` (created 0600 when missing), reads what an earlier run left
    /// in it and sets it back to 0. Without a usable file the count is kept in memory only.
    explicit LostEventCounter(const std::string& path);
    ~LostEventCounter();
    LostEventCounter(const LostEventCounter&) = delete;
    LostEventCounter& operator=(const LostEventCounter&) = delete;

    /// Events lost by earlier runs, as read when opened.
    std::uint64_t earlier() const { return earlier_; }
    /// Events lost in this run so far.
    std::uint64_t thisRun() const { return thisRun_; }
    /// Counts `n` more lost events and writes the new total.
    void add(std::uint64_t n = 1);

private:
    void store();
    int fd_ = -1;
    std::uint64_t earlier_ = 0;
    std::uint64_t thisRun_ = 0;
};

}  // namespace heist
