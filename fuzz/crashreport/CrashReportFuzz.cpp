// Crash report files come from disk and from earlier runs that may have died mid-write: any
// bytes must read as a report or be refused with a reason, and a report that reads must
// format.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/crash/CrashStore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto report = heist::crash::parseReport(text, error);
    if (report) {
        std::string shown = heist::crash::formatReport(*report);
        std::string line = heist::crash::summarizeReport(*report);
        if (shown.empty() || line.empty()) __builtin_trap();
    } else if (error.empty()) {
        __builtin_trap();  // a refusal always says why
    }
    return 0;
}
