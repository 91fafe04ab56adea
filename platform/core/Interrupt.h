#pragma once
// Ctrl-C and SIGTERM end a run cleanly. The handlers only note the signal; the main loops
// (headless and windowed) look at it between frames, stop, and the run closes its save and
// its log as on any other end. A second signal of either kind ends the process at once, with
// the default action.
namespace heist {

/// Installs the SIGINT and SIGTERM handlers (once; later calls do nothing).
void installInterruptHandlers();
/// The signal that asked the run to stop (SIGINT or SIGTERM), or 0.
int interruptSignal();
/// Forgets a noted signal (tests).
void clearInterrupt();
/// The exit code of a run stopped by `signal`: 128 + the signal number (130, 143).
inline int interruptExitCode(int signal) {
    return 128 + signal;
}

}  // namespace heist
