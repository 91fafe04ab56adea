#include "platform/analytics_sdk/EventFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace heist {

namespace {
constexpr int kCounterBytes = 21;  // 20 digits and a newline

std::string failure(std::string_view what, std::string_view name, int err) {
    std::string s(what);
    s += ' ';
    s += name;
    s += ": ";
    s += std::strerror(err);
    return s;
}
}  // namespace

std::string appendWholeLine(const std::string& path, std::string_view line) {
    const int fd = ::open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return failure("cannot open", path, errno);
    std::string err = appendWholeLine(fd, line, path);
    // A full disk can also show only when the file is closed (network file systems).
    if (::close(fd) != 0 && err.empty()) {
        err = failure("cannot write", path, errno);
        cutTrailingFragment(path);
    }
    return err;
}

std::string appendWholeLine(int fd, std::string_view line, std::string_view name) {
    std::size_t landed = 0;
    return appendWholeLines(fd, line, name, landed);
}

std::string appendWholeLines(int fd, std::string_view lines, std::string_view name,
                             std::size_t& landed) {
    std::size_t done = 0;
    int err = 0;
    while (done < lines.size()) {
        const ssize_t n = ::write(fd, lines.data() + done, lines.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            err = n < 0 ? errno : EIO;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    landed = done;
    if (done == lines.size()) return {};
    // Part of a line may have landed: cut back to the end of the last whole line, so the next
    // append starts a line of its own.
    const std::size_t lastNewline = lines.rfind('\n', done == 0 ? 0 : done - 1);
    landed = done == 0 || lastNewline == std::string_view::npos ? 0 : lastNewline + 1;
    if (landed < done && cutTrailingFragment(fd) < 0)
        return failure("cannot write", name, err) + " (and the fragment could not be cut off)";
    return failure("cannot write", name, err);
}

int cutTrailingFragment(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return -1;
    off_t end = st.st_size;
    if (end == 0) return 0;
    char buf[4096];
    off_t pos = end;
    while (pos > 0) {
        const off_t chunk =
            pos >= static_cast<off_t>(sizeof buf) ? static_cast<off_t>(sizeof buf) : pos;
        const ssize_t n = ::pread(fd, buf, static_cast<std::size_t>(chunk), pos - chunk);
        if (n != chunk) return -1;
        for (off_t i = chunk - 1; i >= 0; --i) {
            if (buf[i] != '\n') continue;
            const off_t keep = pos - chunk + i + 1;
            if (keep == end) return 0;
            return ::ftruncate(fd, keep) == 0 ? 1 : -1;
        }
        pos -= chunk;
    }
    return ::ftruncate(fd, 0) == 0 ? 1 : -1;  // not one whole line in the file
}

int cutTrailingFragment(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? 0 : -1;
    const int r = cutTrailingFragment(fd);
    ::close(fd);
    return r;
}

LostEventCounter::LostEventCounter(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) return;
    char buf[kCounterBytes + 1] = {};
    const ssize_t n = ::pread(fd_, buf, kCounterBytes, 0);
    for (ssize_t i = 0; i < n && buf[i] >= '0' && buf[i] <= '9'; ++i)
        earlier_ = earlier_ * 10 + static_cast<std::uint64_t>(buf[i] - '0');
    store();
}

LostEventCounter::~LostEventCounter() {
    if (fd_ >= 0) ::close(fd_);
}

void LostEventCounter::add(std::uint64_t n) {
    thisRun_ += n;
    store();
}

void LostEventCounter::store() {
    if (fd_ < 0) return;
    char buf[kCounterBytes + 1];
    std::snprintf(buf, sizeof buf, "%020llu\n", static_cast<unsigned long long>(thisRun_));
    // A failure here has nowhere better to go: the count still reaches this run's log.
    const ssize_t written = ::pwrite(fd_, buf, kCounterBytes, 0);
    (void)written;
}

}  // namespace heist
