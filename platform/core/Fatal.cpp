/*
 * Passes a fatal error to the log, then to one process-wide hook, and aborts.
 */
#include "platform/core/Fatal.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/core/Log.h"

namespace heist {

namespace {
std::atomic<FatalHook> gHook{nullptr};
}  // namespace

void setFatalHook(FatalHook hook) {
    gHook.store(hook, std::memory_order_release);
}

void fatalError(const char* file, int line, std::string_view message) noexcept {
    std::string text;
    try {
        text = std::string(message);
        Log::error("fatal error at " + std::string(file) + ":" + std::to_string(line) + ": " +
                   text);
    } catch (...) {
    }
    std::fflush(nullptr);
    // Exchanging in null means a fatal error inside the hook goes on to abort instead of calling
    // it again.
    if (FatalHook hook = gHook.exchange(nullptr)) hook(file, line, text.c_str());
    std::abort();
}

}  // namespace heist
