#pragma once
// NativeCrashClass: the desktop crash class, registered as "NativeCrashClass". Each method
// makes the game fail in one native way, for checking that the crash reporter records it:
//
//   raiseNdkSignal               a fatal signal (SIGSEGV sent to the process itself)
//   throwCppException            a C++ exception thrown through a function that promises not
//                                to throw (a native boundary): terminate, then abort
//   throwBackgroundJvmException  an exception that nothing catches on a background thread,
//                                which the calling thread waits for: terminate, then abort
//   triggerAnr                   blocks the calling thread (the main loop) for kAnrSeconds of
//                                real time, longer than the hang watchdog waits; then returns
//
// The first three end the process; the fourth leaves it running.
#include "platform/native/NativeClasses.h"

namespace heist {

class NativeCrashClass : public NativeObject {
public:
    static constexpr const char* kName = "NativeCrashClass";
    /// Real seconds triggerAnr blocks; the watchdog reports a main loop stuck for 5.
    static constexpr double kAnrSeconds = 8;

    void raiseNdkSignal();
    void throwCppException();
    void throwBackgroundJvmException();
    void triggerAnr();

    static void registerIn(NativeClasses& classes);
};

}  // namespace heist
