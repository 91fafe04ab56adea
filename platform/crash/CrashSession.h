#pragma once
// The crash reporting of one game run, from the game's start to its end.
//
// At start it installs the reporter (CrashReporter.h), deletes writes that never finished,
// keeps the newest kKeptReports reports, and says once, in the log and through the menu's
// notice (takeUnexpectedCloseNotice), that the game closed unexpectedly last time and where
// the report is. Once the settings are open (gameStarted) a background thread names the
// frames of the new reports (Symbolizer.h) and, when the setting "CrashReportUploadUrl"
// holds an http or https address, posts the reports not yet sent there. An empty address (the
// default) sends nothing.
#include <atomic>
#include <optional>
#include <string>
#include <thread>

#include "platform/crash/CrashReporter.h"

namespace heist {

class SettingsStore;

/// Setting (string): where crash reports are posted. Empty: nowhere.
inline constexpr const char* kCrashUploadKey = "CrashReportUploadUrl";

class CrashSession {
public:
    static constexpr std::size_t kKeptReports = 50;

    /// Starts reporting into <dataDir>/crashes. `options.dataDir` is replaced by `dataDir`.
    explicit CrashSession(const std::string& dataDir, CrashOptions options = {});
    ~CrashSession();
    CrashSession(const CrashSession&) = delete;
    CrashSession& operator=(const CrashSession&) = delete;

    /// The game's settings are open: starts the background work.
    void gameStarted(SettingsStore& settings);
    /// Waits for the background work (tests).
    void waitForBackgroundWork();

private:
    std::string crashDir_;
    std::atomic<bool> cancel_{false};
    std::thread worker_;
};

/// The report to announce in the menu after an unexpected close at the last start: its path
/// the first time this is asked in a run, then nothing.
std::optional<std::string> takeUnexpectedCloseNotice();

}  // namespace heist
