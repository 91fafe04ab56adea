/*
 * Runs crash reporting across one game run: the constructor clears up the crash directory and
 * turns closes not yet announced into one notice, then gameStarted moves the slow work to a
 * thread. Progress is kept as flags in the report files, so a step that fails is taken up again at
 * a later start. An empty crashDir_ switches off everything after installation. The notice is
 * shared by the whole process under gNoticeMutex, while cancel_ is how the destructor stops the
 * worker.
 */
#include "platform/crash/CrashSession.h"

#include <filesystem>
#include <mutex>

#include "platform/core/Log.h"
#include "platform/core/SettingsStore.h"
#include "platform/crash/CrashStore.h"
#include "platform/crash/CrashUploader.h"
#include "platform/crash/Symbolizer.h"

namespace heist {

namespace {
std::mutex gNoticeMutex;
std::optional<std::string> gNotice;

/// Announces the reports of unexpected closes not yet announced, once; marks every report
/// seen.
void announce(const std::string& crashDir) {
    int closes = 0;
    std::string newest;
    for (auto& entry : crash::listReports(crashDir)) {
        if (!entry.report || entry.report->announced) continue;
        if (entry.report->closedGame) {
            if (newest.empty()) newest = entry.path;  // newest first
            ++closes;
        }
        // Reports that did not close the game are marked too, though they are not counted. If the
        // write below fails, the file keeps its old flag and the report counts again at the next
        // start.
        entry.report->announced = true;
        std::string error;
        if (!crash::updateReport(*entry.report, error))
            Log::error("crash reporter: " + entry.path + ": " + error);
    }
    if (closes == 0) return;
    std::string text = "The game closed unexpectedly last time";
    if (closes > 1) text += " (" + std::to_string(closes) + " times since it last started)";
    Log::warning(text + ". A crash report was saved in " + newest);
    std::lock_guard lock(gNoticeMutex);
    gNotice = newest;
}
}  // namespace

std::optional<std::string> takeUnexpectedCloseNotice() {
    std::lock_guard lock(gNoticeMutex);
    std::optional<std::string> out;
    // The swap leaves gNotice empty under the lock, so two callers cannot both receive the path.
    out.swap(gNotice);
    return out;
}

CrashSession::CrashSession(const std::string& dataDir, CrashOptions options) {
    options.dataDir = dataDir;
    CrashReporter::instance().install(options);
    crashDir_ = CrashReporter::instance().crashDir();
    if (crashDir_.empty()) return;
    crash::removeUnfinished(crashDir_);
    // Pruning runs before announcing, so the path put in the notice is not one about to be
    // deleted.
    crash::pruneReports(crashDir_, kKeptReports);
    announce(crashDir_);
}

CrashSession::~CrashSession() {
    // The flag must be set before the join, or the join would wait for every remaining report and
    // upload. The reporter is uninstalled last because the worker posts its log lines through it.
    cancel_.store(true);
    if (worker_.joinable()) worker_.join();
    CrashReporter::instance().uninstall();
}

void CrashSession::gameStarted(SettingsStore& settings) {
    // Assigning to a std::thread that is still joinable ends the program, so a second call does
    // nothing until the first thread has been joined.
    if (crashDir_.empty() || worker_.joinable()) return;
    std::string url = settings.getString(kCrashUploadKey);
    if (!url.empty() && !crash::isUploadAddress(url)) {
        Log::error(std::string("crash reporter: the setting ") + kCrashUploadKey + " = '" + url +
                   "' is not an http or https address; reports are not sent");
        url.clear();
    }
    // The address is captured by value because the worker outlives this call. It also uses this,
    // which stays valid because the destructor joins.
    worker_ = std::thread([this, url] {
        CrashReporter& reporter = CrashReporter::instance();
        for (auto& entry : crash::listReports(crashDir_)) {
            if (cancel_.load()) return;
            if (!entry.report || entry.report->symbolised) continue;
            std::string why, error;
            if (crash::symbolise(*entry.report, why) && !crash::updateReport(*entry.report, error))
                reporter.postLog(LogLevel::Error, "crash reporter: " + entry.path + ": " + error);
        }
        // Uploading follows symbolising because uploadReports reads the files again, so the posted
        // text already holds the names written above.
        if (url.empty() || cancel_.load()) return;
        crash::UploadResult r = crash::uploadReports(crashDir_, url, cancel_);
        if (r.sent > 0)
            reporter.postLog(LogLevel::Info, "crash reporter: sent " + std::to_string(r.sent) +
                                                 " report(s) to " + url);
        if (r.failed > 0)
            reporter.postLog(LogLevel::Warning, "crash reporter: " + std::to_string(r.failed) +
                                                    " report(s) could not be sent to " + url +
                                                    ": " + r.lastError +
                                                    "; they are sent again at the next start");
    });
}

void CrashSession::waitForBackgroundWork() {
    if (worker_.joinable()) worker_.join();
}

}  // namespace heist
