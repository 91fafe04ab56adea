/*
 * Keeps the latest log lines in static slots, each guarded by a sequence number so that reading
 * takes no lock. A writer builds its line on the stack, draws a unique number from gNext and
 * copies into slot number % kLines, zeroing seq before the copy and setting it to number + 1
 * after. The reader accepts a copy only if seq matches the expected number both before and after
 * copying.
 */
#include "platform/crash/LogRing.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include "platform/crash/CrashFacts.h"

namespace heist::crash {

namespace {
struct Slot {
    // 0: empty or being written; n + 1: holds line number n.
    std::atomic<std::uint64_t> seq{0};
    std::size_t length = 0;
    char text[LogRing::kLineBytes];
};

Slot gSlots[LogRing::kLines];
std::atomic<std::uint64_t> gNext{0};
}  // namespace

void LogRing::add(LogLevel level, std::string_view text) {
    char line[kLineBytes];
    std::string_view name = logLevelName(level);
    int head = std::snprintf(line, sizeof line, "[%9.3f] %-9.*s ", gameTime(),
                             static_cast<int>(name.size()), name.data());
    std::size_t n = head > 0 ? static_cast<std::size_t>(head) : 0;
    // snprintf returns the length it wanted, which may exceed the buffer.
    if (n >= sizeof line) n = sizeof line - 1;
    std::size_t room = sizeof line - n;
    std::size_t take = text.size() < room ? text.size() : room;
    std::memcpy(line + n, text.data(), take);
    n += take;
    // A cut line must not end inside a UTF-8 sequence.
    if (take < text.size())
        while (n > 0 && (static_cast<unsigned char>(line[n - 1]) & 0xC0) == 0x80) --n;
    // The loop above stops at the lead byte, which goes too: a cut ending in E2 82 loses both
    // bytes.
    if (take < text.size() && n > 0 && (static_cast<unsigned char>(line[n - 1]) & 0x80)) --n;

    std::uint64_t number = gNext.fetch_add(1, std::memory_order_relaxed);
    Slot& s = gSlots[number % kLines];
    s.seq.store(0, std::memory_order_relaxed);
    // Keeps the zeroed seq ahead of the new bytes; pairs with the acquire fence in visit().
    std::atomic_thread_fence(std::memory_order_release);
    std::memcpy(s.text, line, n);
    s.length = n;
    s.seq.store(number + 1, std::memory_order_release);
}

void LogRing::visit(Visitor fn, void* context) {
    std::uint64_t end = gNext.load(std::memory_order_acquire);
    // With 250 lines added, reading starts at number 50.
    std::uint64_t begin = end > kLines ? end - kLines : 0;
    char copy[kLineBytes];
    for (std::uint64_t i = begin; i < end; ++i) {
        Slot& s = gSlots[i % kLines];
        // Empty, still being written, or already reused for a later line.
        if (s.seq.load(std::memory_order_acquire) != i + 1) continue;
        std::size_t n = s.length < kLineBytes ? s.length : kLineBytes;
        std::memcpy(copy, s.text, n);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (s.seq.load(std::memory_order_relaxed) != i + 1) continue;  // overwritten meanwhile
        fn(copy, n, context);
    }
}

void LogRing::clear() {
    for (auto& s : gSlots) s.seq.store(0, std::memory_order_relaxed);
    gNext.store(0, std::memory_order_release);
}

}  // namespace heist::crash
