#pragma once
// CrashReporter: the crash-reporting service of this process.
//
// Once installed it writes a report file (see ReportWriter.h for how, CrashStore.h for the
// format) into <data dir>/crashes/ for each of these:
//
//   kind                  when                                          the game
//   "signal"              SIGSEGV, SIGABRT, SIGBUS, SIGILL or SIGFPE     ends (with the signal)
//   "uncaught exception"  std::terminate (an exception nothing caught)   ends (abort)
//   "fatal error"         HEIST_FATAL (a broken invariant)               ends (abort)
//   "unhandled exception" an exception that escaped a component and was  goes on
//                         caught by the engine (see UnhandledException.h)
//   "handled exception"   notify(): game code hands over one it caught   goes on
//   "not responding"      the main loop finished no frame for           goes on
//                         hangSeconds of real time (not while minimised
//                         or in a modal wait)
//
// Every report carries the build, the scene, the game time, the frame number, the stack of
// the failing thread (and the main thread's when another thread failed) and the last 200 log
// lines. The signal handlers run on an alternate stack and use async-signal-safe calls only;
// they chain to the handlers installed before them. In sanitizer builds (HEIST_SANITIZED)
// the signal handlers are not installed: the sanitizers' own reports win.
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "platform/core/Log.h"

namespace heist {

struct CrashOptions {
    /// Reports go to <dataDir>/crashes (created when missing). Empty: nothing is written.
    std::string dataDir;
    /// Fatal-signal and terminate handlers: on for a game run; tests that stay in their own
    /// process leave them off.
    bool fatalHandlers = true;
    /// The hang watchdog thread.
    bool hangWatchdog = true;
    /// Real seconds without a finished frame that count as not responding.
    double hangSeconds = 5;
};

/// What the notify callback sees of a report before it is written, and may change.
struct CrashEvent {
    std::string kind;           ///< "handled exception"
    std::string exceptionType;  ///< demangled type of the exception
    std::string message;        ///< its what()
    std::string context;        ///< free text for the developer; empty by default
};

/// Answers whether to send (write) the report; may set its context.
using NotifyCallback = std::function<bool(CrashEvent&)>;

class CrashReporter {
public:
    static CrashReporter& instance();

    /// Starts reporting for this process. Call on the main thread; a second install replaces
    /// the options of the first.
    void install(const CrashOptions& options);
    /// Puts back every handler installed before, stops the watchdog.
    void uninstall();
    [[nodiscard]] bool installed() const { return installed_; }
    /// <dataDir>/crashes, or empty.
    [[nodiscard]] std::string crashDir() const;

    /// The notify operation: hands a caught exception to the service. The callback (if any)
    /// may set the report's context and answers whether to send it. Returns true when a
    /// report was written.
    bool notify(const std::exception& error, const NotifyCallback& onReport = {});

    /// Writes a log line from another thread: it is logged by the main loop after its next
    /// frame (the log belongs to the main thread).
    void postLog(LogLevel level, std::string text);

    /// Path of the last report this process wrote, or empty.
    [[nodiscard]] std::string lastReportPath() const;

    /// One look of the hang watchdog at real time `nowNs` (MainLoopPulse::nowNs's clock):
    /// writes a not-responding report, once per hang, when the main loop has been stuck for
    /// hangSeconds. The watchdog thread calls it every quarter second; tests call it with a
    /// clock of their own. Returns true when it wrote a report.
    bool checkForHang(std::int64_t nowNs);

    CrashReporter(const CrashReporter&) = delete;
    CrashReporter& operator=(const CrashReporter&) = delete;

private:
    CrashReporter() = default;
    ~CrashReporter();
    friend struct CrashReporterAccess;

    void startWatchdog();
    void stopWatchdog();

    mutable std::mutex mutex_;  // options, last path, scratch use
    CrashOptions options_;
    bool installed_ = false;
    std::string lastPath_;
    std::int64_t hangReportedFor_ = 0;     // frame stamp of the hang already reported
    std::set<std::string> unhandledSeen_;  // where, type and message of each one reported
    int unhandledReports_ = 0;
    struct Watchdog;
    std::unique_ptr<Watchdog> watchdog_;
};

}  // namespace heist
