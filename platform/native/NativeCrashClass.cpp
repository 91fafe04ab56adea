#include "platform/native/NativeCrashClass.h"

#include <chrono>
#include <csignal>
#include <stdexcept>
#include <thread>

#include "platform/core/Log.h"

namespace heist {

namespace {

[[gnu::noinline]] void throwFromNativeCode() {
    throw std::runtime_error("a C++ exception was thrown through a native boundary");
}

}  // namespace

}  // namespace heist

// The native boundary: code that promises its callers not to throw. An exception reaching it
// ends the process through std::terminate, with the throwing frames still on the stack.
// NOLINTNEXTLINE(bugprone-exception-escape): escaping is what this boundary is for
extern "C" [[gnu::noinline]] void heist_native_boundary() noexcept {
    heist::throwFromNativeCode();
}

namespace heist {

void NativeCrashClass::raiseNdkSignal() {
    std::raise(SIGSEGV);
}

void NativeCrashClass::throwCppException() {
    heist_native_boundary();
}

void NativeCrashClass::throwBackgroundJvmException() {
    std::thread worker(
        [] { throw std::runtime_error("an exception was thrown on a background thread"); });
    worker.join();
}

void NativeCrashClass::triggerAnr() {
    Log::warning("NativeCrashClass: blocking the main loop for " +
                 std::to_string(static_cast<int>(kAnrSeconds)) + " seconds");
    std::this_thread::sleep_for(std::chrono::duration<double>(kAnrSeconds));
}

void NativeCrashClass::registerIn(NativeClasses& classes) {
    classes.add<NativeCrashClass>(
        kName, {{"raiseNdkSignal", &NativeCrashClass::raiseNdkSignal},
                {"throwCppException", &NativeCrashClass::throwCppException},
                {"throwBackgroundJvmException", &NativeCrashClass::throwBackgroundJvmException},
                {"triggerAnr", &NativeCrashClass::triggerAnr}});
}

}  // namespace heist
