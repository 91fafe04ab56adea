/*
 * Hands each line that passes the switch first to the tap, if one is set, then to the current
 * sink. LogCapture swaps itself in as that sink and puts the former one back when it dies, so
 * captures that overlap must end in reverse order of their creation.
 */
#include "platform/core/Log.h"

#include <atomic>
#include <cstdio>

namespace heist {

namespace {
bool gEnabled = true;
std::atomic<Log::Tap> gTap{nullptr};

void stderrSink(LogLevel level, std::string_view text) {
    std::fprintf(stderr, "%-9s %.*s\n", std::string(logLevelName(level)).c_str(),
                 static_cast<int>(text.size()), text.data());
}

Log::Sink& sink() {
    // Built on first use, so code that logs during static initialisation finds it ready.
    static Log::Sink s = stderrSink;
    return s;
}
}  // namespace

std::string_view logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
        case LogLevel::Exception:
            return "exception";
        case LogLevel::Trace:
            return "trace";
    }
    return "?";
}

void Log::write(LogLevel level, std::string_view text) {
    if (!gEnabled && level != LogLevel::Trace) return;
    if (Tap tap = gTap.load(std::memory_order_acquire)) tap(level, text);
    // setSink may install an empty function; calling that would throw, so the line is dropped
    // after the tap has seen it.
    if (sink()) sink()(level, text);
}

void Log::setEnabled(bool on) {
    gEnabled = on;
}
bool Log::enabled() {
    return gEnabled;
}

void Log::setTap(Tap tap) {
    gTap.store(tap, std::memory_order_release);
}

Log::Sink Log::setSink(Sink s) {
    Sink old = std::move(sink());
    sink() = std::move(s);
    return old;
}

LogCapture::LogCapture() {
    previous_ = Log::setSink([this](LogLevel level, std::string_view text) {
        lines_.push_back({level, std::string(text)});
    });
}

LogCapture::~LogCapture() {
    Log::setSink(std::move(previous_));
}

bool LogCapture::contains(std::string_view needle) const {
    return count(needle) > 0;
}

int LogCapture::count(std::string_view needle) const {
    int n = 0;
    // A line with several matches counts once.
    for (const auto& l : lines_)
        if (l.text.find(needle) != std::string::npos) ++n;
    return n;
}

}  // namespace heist
