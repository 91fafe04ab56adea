#pragma once
// CrashReportTestPanel: a debug panel of test buttons, one per handler; each raises one kind
// of error so that the crash reporter can be seen to record it. It keeps no state. Nothing
// in the game calls the handlers: the panel's buttons in the menu's settings dialog do, shown
// while the setting "DebugPanel" is 1 (see DebugSettingGate).
//
// Every handler first writes its debug log line, where it has one, then acts:
//   OnManagedCrashClick              throws an exception that nothing in the game catches (the
//                                    engine catches it, reports it as unhandled, goes on)
//   OnNotifyClick                    hands a caught exception to the reporter's notify with a
//                                    callback that sets the context "NotifyClicked" and sends
//   OnLogExceptionClick / OnLogErrorClick / OnLogWarningClick / OnLogClick
//                                    one log entry at exception, error, warning, info level
//   OnOutOfMemoryClick, OnAppHangClick   only say this platform cannot raise that error
//   OnSegfaultClick                  a memory-access fault (a write through a null pointer)
//   OnNativeSignalClick, OnNativeCppExceptionClick, OnJvmExceptionClick,
//   OnApplicationNotRespondingClick  call "raiseNdkSignal", "throwCppException",
//                                    "throwBackgroundJvmException", "triggerAnr" of the native
//                                    crash class (platform/native/NativeCrashClass.h)
#include "platform/core/Registry.h"
#include "platform/core/ScriptComponent.h"

namespace heist {

class CrashReportTestPanel : public ScriptComponent {
public:
    /// Native class whose methods the four native buttons call.
    static constexpr const char* kCrashClass = "NativeCrashClass";

    void OnManagedCrashClick();
    void OnNotifyClick();
    void OnLogExceptionClick();
    void OnLogErrorClick();
    void OnLogWarningClick();
    void OnLogClick();
    void OnOutOfMemoryClick();
    void OnAppHangClick();
    void OnSegfaultClick();
    void OnNativeSignalClick();
    void OnNativeCppExceptionClick();
    void OnJvmExceptionClick();
    void OnApplicationNotRespondingClick();

    static void reflect(TypeBuilder<CrashReportTestPanel>& t);
};

}  // namespace heist
