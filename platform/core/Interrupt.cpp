#include "platform/core/Interrupt.h"

#include <csignal>

namespace heist {

namespace {

volatile std::sig_atomic_t g_signal = 0;

extern "C" void onInterrupt(int sig) {
    if (g_signal != 0) {
        // The loop did not stop in time (or the player insists): the default action now.
        std::signal(sig, SIG_DFL);
        std::raise(sig);
        return;
    }
    g_signal = sig;
}

}  // namespace

void installInterruptHandlers() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    struct sigaction sa {};
    sa.sa_handler = onInterrupt;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
}

int interruptSignal() {
    return static_cast<int>(g_signal);
}

void clearInterrupt() {
    g_signal = 0;
}

}  // namespace heist
