#include "platform/crash/CrashReporter.h"

#include <execinfo.h>
#include <pthread.h>
#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Fatal.h"
#include "platform/core/Log.h"
#include "platform/core/MainLoopPulse.h"
#include "platform/core/UnhandledException.h"
#include "platform/crash/CrashFacts.h"
#include "platform/crash/LogRing.h"
#include "platform/crash/ReportWriter.h"

namespace heist {

using crash::RawStack;
using crash::ReportFacts;
using crash::WriterScratch;

namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGILL, SIGFPE};
constexpr int kSignalCount = sizeof kFatalSignals / sizeof kFatalSignals[0];
constexpr int kMaxFrames = 64;
/// Unhandled exceptions beyond this many per run are logged but not reported: a component
/// that throws every frame must not fill the disk.
constexpr int kMaxUnhandledReports = 10;

// ---- State the handlers read: plain data, set up before the handlers are installed ----

char gCrashDir[4096] = "";
pthread_t gMainThread;
pid_t gMainTid = 0;
struct sigaction gPrevious[kSignalCount];
bool gSignalsInstalled = false;
std::terminate_handler gPreviousTerminate = nullptr;
bool gTerminateInstalled = false;
// Not used in sanitizer builds, where the sanitizers keep the fatal signals.
[[maybe_unused]] alignas(16) char gAltStack[128 * 1024];
bool gAltStackInstalled = false;
WriterScratch gCrashScratch;  // only the one thread that wins gCrashing uses it

std::atomic<bool> gCrashing{false};  // a fatal report is being or has been written
std::atomic<bool> gWritten{false};   // ... and is complete (or failed for good)
std::atomic<pid_t> gWriterTid{0};

// The main thread's stack, taken by its own signal handler at another thread's request.
int gSampleSignal = 0;
std::atomic<int> gSampleState{0};  // 0 idle, 1 requested, 3 being taken, 2 taken
void* gSampleFrames[kMaxFrames];
int gSampleCount = 0;
void* gSamplePc = nullptr;

pid_t currentTid() {
    return static_cast<pid_t>(::syscall(SYS_gettid));
}

void* pcOf(void* ucontext) {
    auto* uc = static_cast<ucontext_t*>(ucontext);
    if (!uc) return nullptr;
#if defined(__x86_64__)
    // The saved instruction pointer is a register value.
    return reinterpret_cast<void*>(  // NOLINT(performance-no-int-to-ptr)
        uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return reinterpret_cast<void*>(uc->uc_mcontext.pc);
#else
    return nullptr;
#endif
}

/// The stack from the interrupted instruction on: drops the handler's own frames and the
/// signal trampoline when the instruction is found among the frames.
RawStack fromInterrupted(void** frames, int count, void* pc) {
    for (int i = 0; i < count; ++i)
        if (frames[i] == pc) return RawStack{frames + i, count - i, true};
    return RawStack{frames, count, false};
}

/// The stack from the frame that `returnAddress` returns into, then `skip` frames more: the
/// reporter's own frames left out, however many the unwinder (or a sanitizer's interceptor of
/// it) added on top.
RawStack fromCaller(void** frames, int count, void* returnAddress, int skip = 0) {
    for (int i = 0; i < count; ++i)
        if (frames[i] == returnAddress) {
            int from = i + skip < count ? i + skip : count;
            return RawStack{frames + from, count - from, false};
        }
    return RawStack{frames, count, false};
}

void sleepMs(long ms) {
    timespec t{0, ms * 1000000L};
    while (::nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

void onSample(int, siginfo_t*, void* ucontext) {
    int saved = errno;
    int expected = 1;
    if (gSampleState.compare_exchange_strong(expected, 3)) {
        gSampleCount = ::backtrace(gSampleFrames, kMaxFrames);
        gSamplePc = pcOf(ucontext);
        gSampleState.store(2, std::memory_order_release);
    }
    errno = saved;
}

/// Asks the main thread for its stack and waits up to `waitMs`. Signal-safe.
bool sampleMainThread(void** out, int& count, bool& exact, long waitMs) {
    count = 0;
    exact = false;
    if (!gSampleSignal) return false;
    int expected = 0;
    if (!gSampleState.compare_exchange_strong(expected, 1)) return false;
    if (::pthread_kill(gMainThread, gSampleSignal) != 0) {
        gSampleState.store(0);
        return false;
    }
    for (long waited = 0; waited < waitMs && gSampleState.load() != 2; ++waited) sleepMs(1);
    expected = 1;
    if (gSampleState.compare_exchange_strong(expected, 0)) return false;   // never answered
    while (gSampleState.load(std::memory_order_acquire) != 2) sleepMs(1);  // finishing
    RawStack s = fromInterrupted(gSampleFrames, gSampleCount, gSamplePc);
    for (int i = 0; i < s.count; ++i) out[i] = const_cast<void*>(s.frames[i]);
    count = s.count;
    exact = s.firstExact;
    gSampleState.store(0, std::memory_order_release);
    return true;
}

bool onMainThread() {
    return gMainTid != 0 && currentTid() == gMainTid;
}

/// Writes the one report of a failure that ends the process. Signal-safe. False when another
/// thread's report came first (then this one waits a little for it to finish).
bool writeFatal(ReportFacts& f) {
    if (gCrashing.exchange(true)) {
        // Another thread is writing its report: let it finish before the process goes.
        if (gWriterTid.load() != currentTid())
            for (int i = 0; i < 2000 && !gWritten.load(); ++i) sleepMs(1);
        return false;
    }
    gWriterTid.store(currentTid());
    void* mainFrames[kMaxFrames];
    if (!onMainThread()) {
        f.thread = "background";
        int n = 0;
        bool exact = false;
        if (sampleMainThread(mainFrames, n, exact, 500))
            f.mainStack = RawStack{mainFrames, n, exact};
    }
    if (gCrashDir[0]) crash::writeReport(gCrashDir, f, gCrashScratch, nullptr, 0);
    gWritten.store(true);
    return true;
}

[[maybe_unused]] void chainSignal(int sig, siginfo_t* info, void* ucontext) {
    int i = 0;
    while (i < kSignalCount && kFatalSignals[i] != sig) ++i;
    if (i < kSignalCount) {
        const struct sigaction& prev = gPrevious[i];
        if (prev.sa_flags & SA_SIGINFO) {
            if (prev.sa_sigaction) prev.sa_sigaction(sig, info, ucontext);
        } else if (prev.sa_handler != SIG_DFL && prev.sa_handler != SIG_IGN) {
            prev.sa_handler(sig);
        }
    }
    // Whatever an earlier handler did, the process ends with this signal's default action: a
    // fault repeats when the handler returns; a sent signal is sent again (it stays pending
    // until then, blocked while the handler runs).
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(sig, &dfl, nullptr);
    if (!info || info->si_code <= 0) ::raise(sig);
}

[[maybe_unused]] void onFatalSignal(int sig, siginfo_t* info, void* ucontext) {
    int saved = errno;
    void* frames[kMaxFrames];
    int count = ::backtrace(frames, kMaxFrames);
    ReportFacts f;
    f.kind = "signal";
    f.closedGame = true;
    f.signal = sig;
    f.signalCode = info ? info->si_code : 0;
    // Only faults raised by an instruction have an address that means something.
    if (info && info->si_code > 0 && sig != SIGABRT) {
        f.faultAddress = info->si_addr;
        f.hasFaultAddress = true;
    }
    f.stack = fromInterrupted(frames, count, pcOf(ucontext));
    writeFatal(f);
    chainSignal(sig, info, ucontext);
    errno = saved;
}

void onTerminate() {
    if (!gCrashing.load()) {
        std::string type, message;
        if (std::current_exception()) {
            type = currentExceptionType();
            message = describeCurrentException();
        } else {
            message = "std::terminate was called without an active exception";
        }
        void* frames[kMaxFrames];
        int count = ::backtrace(frames, kMaxFrames);
        ReportFacts f;
        f.kind = "uncaught exception";
        f.closedGame = true;
        if (!type.empty()) f.exceptionType = type.c_str();
        f.message = message.c_str();
        f.stack = fromCaller(frames, count, __builtin_return_address(0));
        writeFatal(f);
    }
    // The earlier handler (the standard library's prints what was thrown), then the end.
    if (gPreviousTerminate && gPreviousTerminate != onTerminate) gPreviousTerminate();
    std::abort();
}

void onFatalError(const char* file, int line, const char* message) {
    char where[1200];
    std::snprintf(where, sizeof where, "%s:%d", file, line);
    void* frames[kMaxFrames];
    int count = ::backtrace(frames, kMaxFrames);
    ReportFacts f;
    f.kind = "fatal error";
    f.closedGame = true;
    f.where = where;
    f.message = message;
    f.stack = fromCaller(frames, count, __builtin_return_address(0), 1);  // from HEIST_FATAL
    writeFatal(f);
}

void onLogLine(LogLevel level, std::string_view text) {
    crash::LogRing::add(level, text);
}

int gLastScene = -2;

// Lines from other threads (a hang, the start-up work) are logged by the main loop.
std::mutex gPostedMutex;
std::vector<std::pair<LogLevel, std::string>> gPosted;
std::atomic<bool> gPostedPending{false};

void onFrame(const Engine& engine) {
    if (gPostedPending.exchange(false, std::memory_order_acq_rel)) {
        std::vector<std::pair<LogLevel, std::string>> lines;
        {
            std::lock_guard lock(gPostedMutex);
            lines.swap(gPosted);
        }
        for (const auto& [level, text] : lines) Log::write(level, text);
    }
    if (engine.activeSceneIndex() != gLastScene) {
        gLastScene = engine.activeSceneIndex();
        crash::setScene(engine.activeSceneName());
    }
    crash::setGameTime(engine.time().gameTime);
    crash::setFrame(static_cast<std::int64_t>(engine.time().frame));
}

void refreshFacts() {
    if (!onMainThread()) return;
    if (const Engine* e = Engine::current()) onFrame(*e);
}

}  // namespace

// ---- Reports written by ordinary code (not inside a handler) --------------------------------

struct CrashReporterAccess {
    /// Writes one report with the reporter's own scratch memory. Empty path when it failed.
    static std::string write(CrashReporter& r, const ReportFacts& f) {
        std::lock_guard lock(r.mutex_);
        if (!r.installed_ || r.options_.dataDir.empty()) return {};
        static std::unique_ptr<WriterScratch> scratch;
        if (!scratch) scratch = std::make_unique<WriterScratch>();
        char path[4096];
        std::string dir = (std::filesystem::path(r.options_.dataDir) / "crashes").string();
        if (!crash::writeReport(dir.c_str(), f, *scratch, path, sizeof path)) return {};
        r.lastPath_ = path;
        return path;
    }

    static void onUnhandled(const UnhandledException& e) {
        CrashReporter& r = CrashReporter::instance();
        std::string key =
            std::string(e.where) + '\n' + std::string(e.type) + '\n' + std::string(e.message);
        {
            std::lock_guard lock(r.mutex_);
            // The same failure again (a component that throws every frame): the log has it.
            if (!r.unhandledSeen_.insert(key).second) return;
            if (r.unhandledReports_ >= kMaxUnhandledReports) {
                if (r.unhandledReports_++ == kMaxUnhandledReports)
                    Log::warning("crash reporter: " + std::to_string(kMaxUnhandledReports) +
                                 " unhandled exceptions reported in this run; further ones are "
                                 "only logged");
                return;
            }
        }
        refreshFacts();
        void* frames[kMaxFrames];
        int count = ::backtrace(frames, kMaxFrames);
        std::string where(e.where), type(e.type), message(e.message);
        ReportFacts f;
        f.kind = "unhandled exception";
        f.where = where.c_str();
        if (!type.empty()) f.exceptionType = type.c_str();
        f.message = message.c_str();
        // From the engine's catch, past reportUnhandledException.
        f.stack = fromCaller(frames, count, __builtin_return_address(0), 1);
        std::string path = write(r, f);
        if (!path.empty()) {
            {
                std::lock_guard lock(r.mutex_);
                ++r.unhandledReports_;
            }
            Log::info("crash reporter: unhandled exception reported in " + path);
        }
    }
};

struct CrashReporter::Watchdog {
    std::thread thread;
    std::mutex mutex;
    std::condition_variable wake;
    bool stop = false;
};

CrashReporter& CrashReporter::instance() {
    static CrashReporter* reporter = new CrashReporter();  // outlives every static user
    return *reporter;
}

CrashReporter::~CrashReporter() {
    uninstall();
}

std::string CrashReporter::crashDir() const {
    std::lock_guard lock(mutex_);
    return options_.dataDir.empty()
               ? std::string()
               : (std::filesystem::path(options_.dataDir) / "crashes").string();
}

std::string CrashReporter::lastReportPath() const {
    std::lock_guard lock(mutex_);
    return lastPath_;
}

void CrashReporter::install(const CrashOptions& options) {
    if (installed_) uninstall();
    crash::captureBuildFacts();
    {
        std::lock_guard lock(mutex_);
        options_ = options;
        // Absolute, so that every message says where the reports really are.
        if (!options_.dataDir.empty()) {
            std::error_code ec;
            std::filesystem::path absolute = std::filesystem::absolute(options_.dataDir, ec);
            if (!ec) options_.dataDir = absolute.lexically_normal().string();
        }
        installed_ = true;
        hangReportedFor_ = 0;
        unhandledSeen_.clear();
        unhandledReports_ = 0;
    }
    std::string dir = crashDir();
    if (!dir.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        if (ec) Log::error("crash reporter: cannot create " + dir + ": " + ec.message());
    }
    std::snprintf(gCrashDir, sizeof gCrashDir, "%s", dir.c_str());
    gMainThread = ::pthread_self();
    gMainTid = currentTid();
    gCrashing.store(false);
    gWritten.store(false);

    // backtrace() loads its unwinder on first use, which allocates: never first in a handler.
    void* warm[4];
    ::backtrace(warm, 4);

    Log::setTap(onLogLine);
    MainLoopPulse::setListener(onFrame);
    setUnhandledExceptionHandler(CrashReporterAccess::onUnhandled);

    gSampleSignal = SIGRTMIN + 4;
    struct sigaction sample {};
    sample.sa_sigaction = onSample;
    sample.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&sample.sa_mask);
    ::sigaction(gSampleSignal, &sample, nullptr);

    if (options.fatalHandlers) {
        setFatalHook(onFatalError);
        gPreviousTerminate = std::set_terminate(onTerminate);
        gTerminateInstalled = true;
#ifndef HEIST_SANITIZED
        stack_t current{};
        if (::sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE)) {
            stack_t ss{};
            ss.ss_sp = gAltStack;
            ss.ss_size = sizeof gAltStack;
            gAltStackInstalled = ::sigaltstack(&ss, nullptr) == 0;
        }
        for (int i = 0; i < kSignalCount; ++i) {
            struct sigaction sa {};
            sa.sa_sigaction = onFatalSignal;
            sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
            sigemptyset(&sa.sa_mask);
            ::sigaction(kFatalSignals[i], &sa, &gPrevious[i]);
        }
        gSignalsInstalled = true;
#endif
    }
    if (options.hangWatchdog) startWatchdog();
}

void CrashReporter::uninstall() {
    if (!installed_) return;
    stopWatchdog();
    if (gSignalsInstalled) {
        for (int i = 0; i < kSignalCount; ++i)
            ::sigaction(kFatalSignals[i], &gPrevious[i], nullptr);
        gSignalsInstalled = false;
    }
    if (gAltStackInstalled) {
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        ::sigaltstack(&off, nullptr);
        gAltStackInstalled = false;
    }
    if (gTerminateInstalled) {
        std::set_terminate(gPreviousTerminate);
        gTerminateInstalled = false;
        setFatalHook(nullptr);
    }
    setUnhandledExceptionHandler(nullptr);
    MainLoopPulse::setListener(nullptr);
    Log::setTap(nullptr);
    std::lock_guard lock(mutex_);
    installed_ = false;
    gCrashDir[0] = '\0';
}

bool CrashReporter::notify(const std::exception& error, const NotifyCallback& onReport) {
    CrashEvent event;
    event.kind = "handled exception";
    event.exceptionType = demangledTypeName(typeid(error));
    event.message = error.what();
    if (onReport && !onReport(event)) return false;
    refreshFacts();
    void* frames[kMaxFrames];
    int count = ::backtrace(frames, kMaxFrames);
    ReportFacts f;
    f.kind = "handled exception";
    f.exceptionType = event.exceptionType.c_str();
    f.message = event.message.c_str();
    if (!event.context.empty()) f.context = event.context.c_str();
    f.stack = fromCaller(frames, count, __builtin_return_address(0));
    std::string path = CrashReporterAccess::write(*this, f);
    if (path.empty()) return false;
    Log::info("crash reporter: sent a report of the caught exception: " + path);
    return true;
}

void CrashReporter::postLog(LogLevel level, std::string text) {
    std::lock_guard lock(gPostedMutex);
    gPosted.emplace_back(level, std::move(text));
    gPostedPending.store(true, std::memory_order_release);
}

bool CrashReporter::checkForHang(std::int64_t nowNs) {
    std::int64_t last = MainLoopPulse::lastFrameNs();
    if (last == 0 || MainLoopPulse::paused()) return false;
    double stuck = static_cast<double>(nowNs - last) / 1e9;
    {
        std::lock_guard lock(mutex_);
        if (!installed_ || last == hangReportedFor_ || stuck < options_.hangSeconds) return false;
        hangReportedFor_ = last;
    }
    void* frames[kMaxFrames];
    int count = 0;
    bool exact = false;
    if (onMainThread())  // a test calling from the main thread: its own stack is the one
        count = ::backtrace(frames, kMaxFrames);
    else
        sampleMainThread(frames, count, exact, 1000);
    char message[160];
    std::snprintf(message, sizeof message, "the main loop has not finished a frame for %.1f s",
                  stuck);
    ReportFacts f;
    f.kind = "not responding";
    f.message = message;
    f.stack = RawStack{frames, count, exact};
    std::string path = CrashReporterAccess::write(*this, f);
    if (path.empty()) return false;
    postLog(LogLevel::Error, std::string("crash reporter: the game did not respond (") + message +
                                 "); report " + path);
    return true;
}

void CrashReporter::startWatchdog() {
    watchdog_ = std::make_unique<Watchdog>();
    Watchdog* w = watchdog_.get();
    w->thread = std::thread([this, w] {
        std::unique_lock lock(w->mutex);
        while (!w->stop) {
            w->wake.wait_for(lock, std::chrono::milliseconds(250));
            if (w->stop) break;
            lock.unlock();
            checkForHang(MainLoopPulse::nowNs());
            lock.lock();
        }
    });
}

void CrashReporter::stopWatchdog() {
    if (!watchdog_) return;
    {
        std::lock_guard lock(watchdog_->mutex);
        watchdog_->stop = true;
    }
    watchdog_->wake.notify_all();
    if (watchdog_->thread.joinable()) watchdog_->thread.join();
    watchdog_.reset();
}

}  // namespace heist
