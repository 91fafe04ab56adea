#pragma once
// The fatal error tier: a broken invariant of the program (not bad data, which is reported
// and survived, and not a failure of one component, which is caught and reported as an
// unhandled exception). The game cannot go on safely:
//
//   if (inFrame_) HEIST_FATAL("step() called from inside a frame");
//
// logs "fatal error at <file>:<line>: <message>", flushes the standard streams, lets the
// crash reporter write its report, then aborts.
#include <string_view>

#define HEIST_FATAL(message) ::heist::fatalError(__FILE__, __LINE__, (message))

namespace heist {

[[noreturn]] void fatalError(const char* file, int line, std::string_view message) noexcept;

/// Called by fatalError after the log line, before the abort (the crash reporter). Null: none.
using FatalHook = void (*)(const char* file, int line, const char* message);
void setFatalHook(FatalHook hook);

}  // namespace heist
