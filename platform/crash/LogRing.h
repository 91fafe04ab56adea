#pragma once
// The last log lines, for crash reports: a fixed ring of kLines lines of at most kLineBytes
// bytes each (longer lines are cut), filled from the log on any thread and read by a signal
// handler without allocating or locking. A line being written while the handler reads is
// left out rather than read half-written.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/core/Log.h"

namespace heist::crash {

class LogRing {
public:
    static constexpr std::size_t kLines = 200;
    static constexpr std::size_t kLineBytes = 480;

    /// Adds one line, stamped like the console log: "[   12.345] info      text". The game
    /// time is the crash facts' (the last finished frame's). Any thread.
    static void add(LogLevel level, std::string_view text);

    /// Calls `fn(line, length, context)` for each of the kept lines, oldest first.
    /// Signal-safe; `fn` must be too.
    using Visitor = void (*)(const char* line, std::size_t length, void* context);
    static void visit(Visitor fn, void* context);

    /// Forgets every line (tests).
    static void clear();
};

}  // namespace heist::crash
