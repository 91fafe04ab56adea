#include "platform/core/MainLoopPulse.h"

#include <atomic>
#include <chrono>

namespace heist {

namespace {
std::atomic<std::int64_t> gLastFrame{0};
std::atomic<bool> gMinimised{false};
std::atomic<int> gModalDepth{0};
std::atomic<MainLoopPulse::Listener> gListener{nullptr};
}  // namespace

std::int64_t MainLoopPulse::nowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void MainLoopPulse::frameDone(const Engine& engine) {
    // Never 0: 0 means "no frame yet".
    std::int64_t now = nowNs();
    gLastFrame.store(now ? now : 1, std::memory_order_release);
    if (Listener l = gListener.load(std::memory_order_acquire)) l(engine);
}

void MainLoopPulse::setMinimised(bool minimised) {
    // Time spent minimised is not a hang: the clock restarts on the way back.
    if (gMinimised.exchange(minimised, std::memory_order_acq_rel) && !minimised &&
        lastFrameNs() != 0)
        gLastFrame.store(nowNs(), std::memory_order_release);
}

void MainLoopPulse::loopEnded() {
    gLastFrame.store(0, std::memory_order_release);
}

std::int64_t MainLoopPulse::lastFrameNs() {
    return gLastFrame.load(std::memory_order_acquire);
}

bool MainLoopPulse::paused() {
    return gMinimised.load(std::memory_order_acquire) ||
           gModalDepth.load(std::memory_order_acquire) > 0;
}

void MainLoopPulse::setListener(Listener listener) {
    gListener.store(listener, std::memory_order_release);
}

ModalWait::ModalWait() {
    gModalDepth.fetch_add(1, std::memory_order_acq_rel);
}

ModalWait::~ModalWait() {
    // The time spent waiting is not a hang: the clock restarts when the wait ends.
    if (gModalDepth.fetch_sub(1, std::memory_order_acq_rel) == 1 &&
        MainLoopPulse::lastFrameNs() != 0)
        gLastFrame.store(MainLoopPulse::nowNs(), std::memory_order_release);
}

}  // namespace heist
