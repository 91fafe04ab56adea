#pragma once
// Writes one crash report file, with async-signal-safe calls only: no allocation, no locks, no
// stdio. The fatal-signal and terminate handlers use it as they are; the other reports
// (notify, unhandled exceptions, hangs) use it with scratch memory of their own.
//
// The report is written to a hidden temporary name in the crash folder, synced and then
// renamed, so that a report is either whole or absent; readers skip the temporary names.
//
// Stacks are raw frame addresses, innermost first. Each frame is written with the module
// (shared object or executable) that holds it and its offset from the module's load address,
// from which a later process symbolises it (see Symbolizer.h). Return addresses are looked up
// one byte back, inside the call instruction.
#include <cstddef>
#include <cstdint>

namespace heist::crash {

struct RawStack {
    const void* const* frames = nullptr;
    int count = 0;
    /// frames[0] is the exact instruction (a faulting or interrupted one), not a return
    /// address.
    bool firstExact = false;
};

/// What one report says beyond the facts every report carries (build, scene, game time, log).
struct ReportFacts {
    const char* kind = "";    ///< "signal", "uncaught exception", "fatal error", ...
    bool closedGame = false;  ///< the game ended with this failure
    const char* thread = "main";
    int signal = 0;  ///< signal reports: number, si_code and faulting address
    int signalCode = 0;
    const void* faultAddress = nullptr;
    bool hasFaultAddress = false;
    const char* exceptionType = nullptr;  ///< optional texts; null: left out
    const char* message = nullptr;
    const char* where = nullptr;
    const char* context = nullptr;
    RawStack stack;      ///< the failing thread
    RawStack mainStack;  ///< the main thread, when it is not the failing one
};

/// Memory one report needs (about 1 MiB): static for the signal handlers, heap elsewhere.
struct WriterScratch {
    static constexpr std::size_t kMapsBytes = std::size_t{768} * 1024;
    static constexpr std::size_t kMaxMappings = 8192;
    struct Mapping {
        std::uintptr_t start, end;
        std::uint32_t pathAt, pathLength;  // in maps[]
    };
    char maps[kMapsBytes];
    Mapping mappings[kMaxMappings];
    int mappingCount;
    char out[16 * 1024];
    std::size_t outUsed;
    int fd;
    bool failed;
};

/// Writes a report into `dir` (which must exist; created when missing). On success returns
/// true and leaves the file's path in `pathOut`. Async-signal-safe.
bool writeReport(const char* dir, const ReportFacts& facts, WriterScratch& scratch, char* pathOut,
                 std::size_t pathCapacity);

/// Name of a fatal signal ("SIGSEGV"), or "signal".
const char* signalName(int signal);
/// Plain words for a signal's si_code ("address not mapped"), or null.
const char* signalCodeText(int signal, int code);

}  // namespace heist::crash
