#include "debugpanel/CrashReportTestPanel.h"

#include <stdexcept>

#include "platform/core/Log.h"
#include "platform/crash/CrashReporter.h"
#include "platform/native/NativeClasses.h"

namespace heist {

namespace {
constexpr const char* kNotSupported =
    "The current platform does not support triggering this type of error.";

/// An instance of the crash class, one method call, the instance released; a failure of the
/// call reaches the caller after the release. Inlined into each handler and followed by a
/// compiler barrier: as a tail call the callee would replace the handler's frame, and crash
/// reports would no longer name the button that was pressed.
[[gnu::always_inline]] inline void callCrashClass(const char* method) {
    NativeClasses::global().callOnNewInstance(CrashReportTestPanel::kCrashClass, method);
    asm volatile("" ::: "memory");
}
}  // namespace

void CrashReportTestPanel::OnManagedCrashClick() {
    Log::info("OnManagedCrashClicked");
    throw std::runtime_error(
        "An uncaught exception was triggered from the crash-report test panel");
}

void CrashReportTestPanel::OnNotifyClick() {
    Log::info("OnNotifyClicked");
    std::runtime_error error("A caught exception is being sent to the crash-report service");
    CrashReporter::instance().notify(error, [](CrashEvent& report) {
        report.context = "NotifyClicked";
        return true;
    });
}

void CrashReportTestPanel::OnLogExceptionClick() {
    std::runtime_error error("This exception was sent to the exception log");
    Log::exception(std::string("std::runtime_error: ") + error.what());
}

void CrashReportTestPanel::OnLogErrorClick() {
    Log::error("An error message was logged");
}

void CrashReportTestPanel::OnLogWarningClick() {
    Log::warning("A warning message was logged");
}

void CrashReportTestPanel::OnLogClick() {
    Log::info("A message was logged");
}

void CrashReportTestPanel::OnOutOfMemoryClick() {
    Log::info("OnOutOfMemoryClicked");
    Log::info(kNotSupported);
}

void CrashReportTestPanel::OnAppHangClick() {
    Log::info("OnAppHangClicked");
    Log::info(kNotSupported);
}

void CrashReportTestPanel::OnSegfaultClick() {
    Log::info("OnSegfaultClicked");
    // A volatile pointer to volatile memory: the optimiser can neither see that it is null nor
    // drop the store.
    volatile int* volatile target = nullptr;
    *target = 1;
}

void CrashReportTestPanel::OnNativeSignalClick() {
    Log::info("OnNativeSignalClicked");
    callCrashClass("raiseNdkSignal");
}

void CrashReportTestPanel::OnNativeCppExceptionClick() {
    Log::info("OnNativeCppExceptionClicked");
    callCrashClass("throwCppException");
}

void CrashReportTestPanel::OnJvmExceptionClick() {
    Log::info("OnJvmExceptionClicked");
    callCrashClass("throwBackgroundJvmException");
}

void CrashReportTestPanel::OnApplicationNotRespondingClick() {
    Log::info("OnApplicationNotRespondingClicked");
    callCrashClass("triggerAnr");
}

void CrashReportTestPanel::reflect(TypeBuilder<CrashReportTestPanel>& t) {
    t.op("OnManagedCrashClick", &CrashReportTestPanel::OnManagedCrashClick)
        .op("OnNotifyClick", &CrashReportTestPanel::OnNotifyClick)
        .op("OnLogExceptionClick", &CrashReportTestPanel::OnLogExceptionClick)
        .op("OnLogErrorClick", &CrashReportTestPanel::OnLogErrorClick)
        .op("OnLogWarningClick", &CrashReportTestPanel::OnLogWarningClick)
        .op("OnLogClick", &CrashReportTestPanel::OnLogClick)
        .op("OnOutOfMemoryClick", &CrashReportTestPanel::OnOutOfMemoryClick)
        .op("OnAppHangClick", &CrashReportTestPanel::OnAppHangClick)
        .op("OnSegfaultClick", &CrashReportTestPanel::OnSegfaultClick)
        .op("OnNativeSignalClick", &CrashReportTestPanel::OnNativeSignalClick)
        .op("OnNativeCppExceptionClick", &CrashReportTestPanel::OnNativeCppExceptionClick)
        .op("OnJvmExceptionClick", &CrashReportTestPanel::OnJvmExceptionClick)
        .op("OnApplicationNotRespondingClick",
            &CrashReportTestPanel::OnApplicationNotRespondingClick);
}

}  // namespace heist
