/*
 * Builds one JSON crash report in caller-supplied scratch memory and puts it on disk under a
 * unique name. writeReport opens a temporary file, loads the process's memory map into the
 * scratch, then emits the members in order; the output passes through put(), which fills a buffer
 * that flushOut empties to the file. Write errors are not returned along the way: they set a
 * sticky flag in the scratch that is checked once, before the rename. Since the file descriptor,
 * buffer and map all live in the scratch, two reports written at the same time need separate ones.
 */
#include "platform/crash/ReportWriter.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "platform/crash/CrashFacts.h"
#include "platform/crash/LogRing.h"

namespace heist::crash {

namespace {

// Counts reports across all threads of the process, so that two written in the same second get
// different names.
std::atomic<unsigned> gSequence{0};

// ---- Output: a buffer flushed to the file with write(2) ------------------------------------

void flushOut(WriterScratch& s) {
    // write(2) may take only part of the buffer or be interrupted by a signal, so the loop resumes
    // at the first unwritten byte. Once a write has failed, later buffers are dropped.
    std::size_t done = 0;
    while (done < s.outUsed && !s.failed) {
        ssize_t n = ::write(s.fd, s.out + done, s.outUsed - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            s.failed = true;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    // Reset even after a failure: put() would otherwise find no room, take 0 bytes and loop
    // forever.
    s.outUsed = 0;
}

void put(WriterScratch& s, const char* p, std::size_t n) {
    while (n > 0) {
        // Flushes only when more bytes arrive at a full buffer, so the tail of the report stays
        // here until writeReport calls flushOut itself.
        if (s.outUsed == sizeof s.out) flushOut(s);
        std::size_t room = sizeof s.out - s.outUsed;
        std::size_t take = n < room ? n : room;
        std::memcpy(s.out + s.outUsed, p, take);
        s.outUsed += take;
        p += take;
        n -= take;
    }
}

void put(WriterScratch& s, const char* z) {
    put(s, z, std::strlen(z));
}

void putUnsigned(WriterScratch& s, std::uint64_t v) {
    char buf[24];
    // Digits are filled in from the end, lowest first. A 64-bit value has at most 20, and the
    // do-while still writes one for zero.
    int i = sizeof buf;
    do {
        buf[--i] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v);
    put(s, buf + i, sizeof buf - static_cast<std::size_t>(i));
}

void putSigned(WriterScratch& s, std::int64_t v) {
    if (v < 0) {
        put(s, "-", 1);
        // Negating v directly would overflow for the smallest int64. For -5: -(-5 + 1) is 4, plus
        // 1 is 5.
        putUnsigned(s, static_cast<std::uint64_t>(-(v + 1)) + 1);
    } else {
        putUnsigned(s, static_cast<std::uint64_t>(v));
    }
}

void putHex(WriterScratch& s, std::uint64_t v) {
    // At most 16 digits and "0x": 18 characters.
    char buf[20];
    int i = sizeof buf;
    do {
        buf[--i] = "0123456789abcdef"[v & 15];
        v >>= 4;
    } while (v);
    buf[--i] = 'x';
    buf[--i] = '0';
    put(s, buf + i, sizeof buf - static_cast<std::size_t>(i));
}

/// Seconds with three decimals; non-finite values as 0.
void putSeconds(WriterScratch& s, double v) {
    // v == v is false only for NaN. The limits also keep v * 1000 within the range of llround.
    if (!(v == v) || v > 1e15 || v < -1e15) v = 0;
    if (v < 0) {
        put(s, "-", 1);
        v = -v;
    }
    // Rounds to whole milliseconds before splitting, so that a carry reaches the seconds: 1.9996
    // becomes 2000 and prints as 2.000.
    auto ms = static_cast<std::uint64_t>(std::llround(v * 1000));
    putUnsigned(s, ms / 1000);
    char frac[4] = {'.', static_cast<char>('0' + ms / 100 % 10),
                    static_cast<char>('0' + ms / 10 % 10), static_cast<char>('0' + ms % 10)};
    put(s, frac, 4);
}

/// Length of a valid UTF-8 sequence at p (1..4), or 0 when the bytes are not one.
std::size_t utf8Length(const unsigned char* p, std::size_t n) {
    unsigned c = p[0];
    // 80 to BF are continuation bytes, C0 and C1 could only start overlong forms, and F5 upwards
    // lies beyond Unicode; none can start a sequence. Needs n of at least 1.
    std::size_t len = c < 0xC2 ? 0 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : c < 0xF5 ? 4 : 0;
    if (len == 0 || len > n) return 0;
    for (std::size_t i = 1; i < len; ++i)
        if ((p[i] & 0xC0) != 0x80) return 0;
    if (c == 0xE0 && p[1] < 0xA0) return 0;  // overlong
    if (c == 0xED && p[1] > 0x9F) return 0;  // surrogates
    if (c == 0xF0 && p[1] < 0x90) return 0;  // overlong
    if (c == 0xF4 && p[1] > 0x8F) return 0;  // beyond U+10FFFF
    return len;
}

/// A JSON string. Control characters are escaped; bytes that are not UTF-8 become U+FFFD, so
/// that every reader accepts the file.
void putString(WriterScratch& s, const char* text, std::size_t n) {
    put(s, "\"", 1);
    auto* p = reinterpret_cast<const unsigned char*>(text);
    std::size_t i = 0;
    while (i < n) {
        unsigned c = p[i];
        if (c == '"' || c == '\\') {
            char esc[2] = {'\\', static_cast<char>(c)};
            put(s, esc, 2);
            ++i;
        } else if (c == '\n') {
            put(s, "\\n", 2);
            ++i;
        } else if (c == '\t') {
            put(s, "\\t", 2);
            ++i;
        } else if (c == '\r') {
            put(s, "\\r", 2);
            ++i;
        } else if (c < 0x20 || c == 0x7F) {
            char esc[6] = {
                '\\', 'u', '0', '0', "0123456789abcdef"[c >> 4], "0123456789abcdef"[c & 15]};
            put(s, esc, 6);
            ++i;
        } else if (c < 0x80) {
            put(s, text + i, 1);
            ++i;
        } else if (std::size_t len = utf8Length(p + i, n - i)) {
            put(s, text + i, len);
            i += len;
        } else {
            // Skips one byte only, so that reading picks up again at the next valid character: E2
            // 82 followed by a quote gives two replacements and an escaped quote.
            put(s, "\\ufffd", 6);
            ++i;
        }
    }
    put(s, "\"", 1);
}

void putString(WriterScratch& s, const char* z) {
    putString(s, z, std::strlen(z));
}

// Starts with the comma, so an earlier member must already be in the object; writeReport opens
// with "format" for that reason. The key is written unescaped.
void putKey(WriterScratch& s, const char* key) {
    put(s, ",\n  \"");
    put(s, key);
    put(s, "\": ");
}

// ---- Modules, from /proc/self/maps ----------------------------------------------------------

bool parseHex(const char*& p, const char* end, std::uintptr_t& out) {
    // Reads lowercase digits, as the kernel prints them, and leaves p on the first character that
    // is not one. False when there was no digit.
    out = 0;
    const char* start = p;
    for (; p < end; ++p) {
        char c = *p;
        unsigned d = c >= '0' && c <= '9'   ? static_cast<unsigned>(c - '0')
                     : c >= 'a' && c <= 'f' ? static_cast<unsigned>(c - 'a' + 10)
                                            : 16u;
        if (d == 16) break;
        out = out * 16 + d;
    }
    return p > start;
}

// Loads the file in one go and indexes its lines. If it can't be opened the count stays 0, and
// frames are then written with their address alone.
void readMaps(WriterScratch& s) {
    s.mappingCount = 0;
    int fd = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    std::size_t used = 0;
    while (used < sizeof s.maps) {
        // The kernel hands this file out in pieces, so one read is not enough even when the buffer
        // has room.
        ssize_t n = ::read(fd, s.maps + used, sizeof s.maps - used);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        used += static_cast<std::size_t>(n);
    }
    ::close(fd);
    // "start-end perms offset dev inode   path"
    const char* p = s.maps;
    const char* end = s.maps + used;
    while (p < end && s.mappingCount < static_cast<int>(WriterScratch::kMaxMappings)) {
        const char* eol =
            static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        if (!eol) break;  // a line cut by a full buffer
        WriterScratch::Mapping m{};
        const char* q = p;
        // The order matters: q must stand on the dash before ++q steps over it to the end address.
        bool ok = parseHex(q, eol, m.start) && q < eol && *q == '-' && parseHex(++q, eol, m.end);
        // Skip perms, offset, dev and inode: four fields.
        for (int field = 0; ok && field < 4; ++field) {
            while (q < eol && *q == ' ') ++q;
            while (q < eol && *q != ' ') ++q;
        }
        while (q < eol && *q == ' ') ++q;
        // Anonymous mappings have no path and are left out, as they can't name a module.
        if (ok && q < eol) {
            // The path is kept as a position in s.maps, not copied, so that buffer must stay
            // unchanged until the last putFrames call.
            m.pathAt = static_cast<std::uint32_t>(q - s.maps);
            m.pathLength = static_cast<std::uint32_t>(eol - q);
            s.mappings[s.mappingCount++] = m;
        }
        p = eol + 1;
    }
}

bool samePath(const WriterScratch& s, const WriterScratch::Mapping& a,
              const WriterScratch::Mapping& b) {
    return a.pathLength == b.pathLength &&
           std::memcmp(s.maps + a.pathAt, s.maps + b.pathAt, a.pathLength) == 0;
}

// Writes a stack as a JSON array. The address is the raw one, while the offset comes from the
// looked-up one and so is already a byte back for return addresses.
void putFrames(WriterScratch& s, const RawStack& stack) {
    put(s, "[");
    for (int i = 0; i < stack.count; ++i) {
        auto address = reinterpret_cast<std::uintptr_t>(stack.frames[i]);
        // A call that never returns can be the last instruction of its function, and its return
        // address then belongs to the next function. Stepping back one byte stays inside the call.
        // An exact first frame is used as it is, and a null address must not wrap around.
        std::uintptr_t lookup =
            (i == 0 && stack.firstExact) || address == 0 ? address : address - 1;
        put(s, i ? ",\n    {\"address\": " : "\n    {\"address\": ");
        put(s, "\"");
        putHex(s, address);
        put(s, "\"");
        const WriterScratch::Mapping* found = nullptr;
        // The end address is exclusive.
        for (int m = 0; m < s.mappingCount && !found; ++m)
            if (lookup >= s.mappings[m].start && lookup < s.mappings[m].end) found = &s.mappings[m];
        if (found) {
            std::uintptr_t base = found->start;
            // A module is usually mapped in several pieces with the same path; the lowest start
            // serves as its load address. With pieces at 0x1000 and 0x5000, a lookup of 0x5123
            // gives offset 0x4123.
            for (int m = 0; m < s.mappingCount; ++m)
                if (s.mappings[m].start < base && samePath(s, s.mappings[m], *found))
                    base = s.mappings[m].start;
            put(s, ", \"module\": ");
            putString(s, s.maps + found->pathAt, found->pathLength);
            put(s, ", \"offset\": \"");
            putHex(s, lookup - base);
            put(s, "\"");
        }
        put(s, "}");
    }
    put(s, stack.count ? "\n  ]" : "]");
}

// ---- Time, without the C library's time-zone machinery ----------------------------------

struct Civil {
    // A UTC date and time; month and day count from 1.
    int year;
    unsigned month, day, hour, minute, second;
};

Civil civilFromUnix(std::int64_t t) {
    // Rounds down for times before 1970 as well: t = -1 gives day -1 and second 86399, not day 0
    // with a negative second.
    std::int64_t days = t >= 0 ? t / 86400 : (t - 86399) / 86400;
    std::int64_t secs = t - days * 86400;
    // Days to civil date (proleptic Gregorian).
    std::int64_t z = days + 719468;
    // Days are counted from 1 March of year 0, in eras of 400 years or 146097 days. Starting years
    // in March puts the leap day last, where it shifts no other month. 2000-02-29 is day 11016
    // since 1970, so z is 730484, era 4 and doe 146096.
    std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    auto doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days before dividing by 365. For doe 146096: (146096 - 100 + 4 - 1) / 365
    // = 399, and the next line gives doy 365.
    unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Month counted from March = 0; 153 is the number of days in each five-month run from March.
    // For doy 365, mp is 11, which makes day 29 of month 2.
    unsigned mp = (5 * doy + 2) / 153;
    Civil c{};
    c.day = doy - (153 * mp + 2) / 5 + 1;
    c.month = mp < 10 ? mp + 3 : mp - 9;
    // January and February close the March-based year, so they belong to the next calendar year:
    // 399 + 1600 + 1 = 2000.
    c.year = static_cast<int>(yoe + era * 400 + (c.month <= 2));
    c.hour = static_cast<unsigned>(secs / 3600);
    c.minute = static_cast<unsigned>(secs / 60 % 60);
    c.second = static_cast<unsigned>(secs % 60);
    return c;
}

/// Appends `n` digits of v to `out` at `at`.
void digits(char* out, std::size_t& at, unsigned v, int n) {
    // Fixed width: pads with zeros, drops digits beyond n and adds no terminator. The caller
    // provides the room.
    for (int i = n - 1; i >= 0; --i) {
        out[at + static_cast<std::size_t>(i)] = static_cast<char>('0' + v % 10);
        v /= 10;
    }
    at += static_cast<std::size_t>(n);
}

bool appendText(char* out, std::size_t capacity, std::size_t& at, const char* z) {
    std::size_t n = std::strlen(z);
    // All or nothing: text that doesn't fit, terminator included, leaves `out` and `at` unchanged.
    if (at + n >= capacity) return false;
    std::memcpy(out + at, z, n);
    at += n;
    out[at] = '\0';
    return true;
}

bool appendUnsigned(char* out, std::size_t capacity, std::size_t& at, std::uint64_t v) {
    char buf[24];
    int i = sizeof buf - 1;
    buf[i] = '\0';
    do {
        buf[--i] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v);
    return appendText(out, capacity, at, buf + i);
}

// State handed through LogRing::visit's void pointer; `first` decides whether a comma is due.
struct LogVisit {
    WriterScratch* s;
    bool first;
};

void putLogLine(const char* line, std::size_t length, void* context) {
    auto* v = static_cast<LogVisit*>(context);
    put(*v->s, v->first ? "\n    " : ",\n    ");
    v->first = false;
    putString(*v->s, line, length);
}

}  // namespace

const char* signalName(int signal) {
    switch (signal) {
        case SIGSEGV:
            return "SIGSEGV";
        case SIGABRT:
            return "SIGABRT";
        case SIGBUS:
            return "SIGBUS";
        case SIGILL:
            return "SIGILL";
        case SIGFPE:
            return "SIGFPE";
        default:
            return "signal";
    }
}

const char* signalCodeText(int signal, int code) {
    // These codes tell how the signal was sent and apply to any signal, so they are tested before
    // the codes specific to one.
    if (code == SI_USER) return "sent by another process (kill)";
    if (code == SI_TKILL) return "sent by the process itself (raise)";
    if (code == SI_QUEUE) return "sent with sigqueue";
    switch (signal) {
        case SIGSEGV:
            if (code == SEGV_MAPERR) return "address not mapped";
            if (code == SEGV_ACCERR) return "no permission for the address";
            break;
        case SIGBUS:
            if (code == BUS_ADRALN) return "misaligned address";
            if (code == BUS_ADRERR) return "nonexistent physical address";
            if (code == BUS_OBJERR) return "object-specific hardware error";
            break;
        case SIGILL:
            if (code == ILL_ILLOPC) return "illegal opcode";
            if (code == ILL_ILLOPN) return "illegal operand";
            if (code == ILL_PRVOPC) return "privileged opcode";
            break;
        case SIGFPE:
            if (code == FPE_INTDIV) return "integer divide by zero";
            if (code == FPE_INTOVF) return "integer overflow";
            if (code == FPE_FLTDIV) return "floating-point divide by zero";
            if (code == FPE_FLTINV) return "invalid floating-point operation";
            break;
        default:
            break;
    }
    return nullptr;
}

// False means that no report was left under its final name: the path was too long, the file could
// not be created, or writing, syncing, closing or renaming failed. A sequence number is used up
// either way.
bool writeReport(const char* dir, const ReportFacts& f, WriterScratch& s, char* pathOut,
                 std::size_t pathCapacity) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    Civil c = civilFromUnix(now.tv_sec);
    unsigned seq = gSequence.fetch_add(1) + 1;

    // <dir>/crash-YYYYMMDD-HHMMSS-<pid>-<nnnn>.json, written first as <dir>/.crash-....json.tmp
    char stamp[16];
    // Eight date digits, a dash, six time digits and the terminator fill the 16 bytes exactly.
    std::size_t at = 0;
    digits(stamp, at, static_cast<unsigned>(c.year), 4);
    digits(stamp, at, c.month, 2);
    digits(stamp, at, c.day, 2);
    stamp[at++] = '-';
    digits(stamp, at, c.hour, 2);
    digits(stamp, at, c.minute, 2);
    digits(stamp, at, c.second, 2);
    stamp[at] = '\0';
    // Even a 20-digit pid keeps the name to 52 characters, so the append results need no check.
    char name[96];
    std::size_t nameLength = 0;
    name[0] = '\0';
    appendText(name, sizeof name, nameLength, "crash-");
    appendText(name, sizeof name, nameLength, stamp);
    appendText(name, sizeof name, nameLength, "-");
    appendUnsigned(name, sizeof name, nameLength, static_cast<std::uint64_t>(::getpid()));
    appendText(name, sizeof name, nameLength, "-");
    // Zero-padded: the names of one process's reports in one second sort in writing order.
    char seqText[8];
    std::size_t seqLength = 0;
    // Four digits are kept: report 10000 of a process is numbered 0000.
    digits(seqText, seqLength, seq % 10000, 4);
    seqText[seqLength] = '\0';
    appendText(name, sizeof name, nameLength, seqText);
    appendText(name, sizeof name, nameLength, ".json");

    char finalPath[4096], tempPath[4096];
    std::size_t fp = 0, tp = 0;
    finalPath[0] = tempPath[0] = '\0';
    if (!appendText(finalPath, sizeof finalPath, fp, dir) ||
        !appendText(finalPath, sizeof finalPath, fp, "/") ||
        !appendText(finalPath, sizeof finalPath, fp, name) ||
        !appendText(tempPath, sizeof tempPath, tp, dir) ||
        !appendText(tempPath, sizeof tempPath, tp, "/.") ||
        !appendText(tempPath, sizeof tempPath, tp, name) ||
        !appendText(tempPath, sizeof tempPath, tp, ".tmp"))
        return false;

    // O_EXCL makes the open fail rather than write into a file that already exists.
    s.fd = ::open(tempPath, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    // mkdir creates the last folder of the path only. Its result is ignored because the second
    // open shows whether it helped.
    if (s.fd < 0 && errno == ENOENT) {
        ::mkdir(dir, 0755);
        s.fd = ::open(tempPath, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    }
    if (s.fd < 0) return false;
    // Scratch memory may hold the state of an earlier report, so this must precede the first
    // put().
    s.outUsed = 0;
    s.failed = false;
    // Must run before putFrames, which looks up each address in these mappings.
    readMaps(s);

    const BuildFacts& b = buildFacts();
    char scene[128];
    copyScene(scene, sizeof scene);

    put(s, "{\n  \"format\": \"heist-crash-1\"");
    putKey(s, "kind");
    putString(s, f.kind);
    putKey(s, "closedGame");
    put(s, f.closedGame ? "true" : "false");
    putKey(s, "time");
    putSigned(s, now.tv_sec);
    putKey(s, "timeText");
    {
        // "YYYY-MM-DD HH:MM:SS UTC" takes 23 bytes; it needs no terminator as its length is passed
        // on.
        char text[32];
        std::size_t t = 0;
        digits(text, t, static_cast<unsigned>(c.year), 4);
        text[t++] = '-';
        digits(text, t, c.month, 2);
        text[t++] = '-';
        digits(text, t, c.day, 2);
        text[t++] = ' ';
        digits(text, t, c.hour, 2);
        text[t++] = ':';
        digits(text, t, c.minute, 2);
        text[t++] = ':';
        digits(text, t, c.second, 2);
        for (char ch : {' ', 'U', 'T', 'C'}) text[t++] = ch;
        putString(s, text, t);
    }
    putKey(s, "pid");
    putSigned(s, ::getpid());
    putKey(s, "build");
    put(s, "{\"type\": ");
    putString(s, b.type);
    put(s, ", \"compiler\": ");
    putString(s, b.compiler);
    put(s, b.sanitized ? ", \"sanitized\": true, \"buildId\": "
                       : ", \"sanitized\": false, \"buildId\": ");
    putString(s, b.buildId);
    put(s, ", \"executable\": ");
    putString(s, b.executable);
    put(s, "}");
    putKey(s, "scene");
    putString(s, scene);
    putKey(s, "gameTime");
    putSeconds(s, gameTime());
    putKey(s, "frame");
    putSigned(s, frame());
    putKey(s, "thread");
    putString(s, f.thread);
    // Signal number 0 marks a report that no signal caused; the whole object is then left out.
    if (f.signal) {
        putKey(s, "signal");
        put(s, "{\"number\": ");
        putSigned(s, f.signal);
        put(s, ", \"name\": ");
        putString(s, signalName(f.signal));
        put(s, ", \"code\": ");
        putSigned(s, f.signalCode);
        if (const char* text = signalCodeText(f.signal, f.signalCode)) {
            put(s, ", \"codeText\": ");
            putString(s, text);
        }
        if (f.hasFaultAddress) {
            put(s, ", \"address\": \"");
            putHex(s, reinterpret_cast<std::uintptr_t>(f.faultAddress));
            put(s, "\"");
        }
        put(s, "}");
    }
    if (f.exceptionType || f.message) {
        putKey(s, "exception");
        put(s, "{");
        if (f.exceptionType) {
            put(s, "\"type\": ");
            putString(s, f.exceptionType);
        }
        if (f.message) {
            // The comma is due only when a type came before, since either text may be missing.
            put(s, f.exceptionType ? ", \"message\": " : "\"message\": ");
            putString(s, f.message);
        }
        put(s, "}");
    }
    if (f.where) {
        putKey(s, "where");
        putString(s, f.where);
    }
    if (f.context) {
        putKey(s, "context");
        putString(s, f.context);
    }
    putKey(s, "stack");
    putFrames(s, f.stack);
    if (f.mainStack.count > 0) {
        putKey(s, "mainThreadStack");
        putFrames(s, f.mainStack);
    }
    putKey(s, "log");
    put(s, "[");
    LogVisit visit{&s, true};
    LogRing::visit(putLogLine, &visit);
    // `first` is still true when no line was visited, which gives an empty array "[]".
    put(s, visit.first ? "]" : "\n  ]");
    // Both flags start out false in a new report; "uploaded" is the mark that a report has reached
    // the collector.
    putKey(s, "announced");
    put(s, "false");
    putKey(s, "uploaded");
    put(s, "false");
    put(s, "\n}\n");
    // Writes out what is left in the buffer; s.failed is final only after this.
    flushOut(s);

    // The data is synced before the rename, so that the final name can't survive a power cut while
    // its contents are lost.
    bool ok = !s.failed && ::fsync(s.fd) == 0;
    // close comes first in the expression so that it runs even when ok is already false.
    ok = ::close(s.fd) == 0 && ok;
    // Both names lie in the same folder, so the rename is a single atomic step and a reader can't
    // see a partial report under the final name.
    if (ok) ok = ::rename(tempPath, finalPath) == 0;
    if (!ok) {
        ::unlink(tempPath);
        return false;
    }
    // The rename itself must reach the disk for the report to survive a power cut.
    int dfd = ::open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Best effort: the report already has its final name, so a failure here doesn't change the
    // result.
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    if (pathOut && pathCapacity) {
        std::size_t n = std::strlen(finalPath);
        // A path longer than the caller's buffer is cut to fit and terminated, and the result is
        // still true.
        if (n >= pathCapacity) n = pathCapacity - 1;
        std::memcpy(pathOut, finalPath, n);
        pathOut[n] = '\0';
    }
    return true;
}

}  // namespace heist::crash
