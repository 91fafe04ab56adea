#include "platform/analytics_sdk/AnalyticsSdk.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>

#include "platform/analytics_sdk/EventFile.h"
#include "platform/core/Log.h"

namespace fs = std::filesystem;

namespace heist {

namespace {
constexpr const char* kFileName = "analytics.jsonl";
constexpr const char* kLostFileName = "analytics.lost";

long long unixSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::int64_t steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

/// Unique across machines as well as runs: two players starting in the same second with the
/// same process id must not share event ids.
std::string newSessionId() {
    std::random_device rd;
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(rd()));
    return std::to_string(unixSeconds()) + "-" + std::to_string(::getpid()) + "-" + hex;
}

DependencyStatus checkDirectory(const std::string& dir) {
    if (dir.empty()) return DependencyStatus::UnavailableDisabled;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return DependencyStatus::UnavailableInvalid;
    if (::access(dir.c_str(), W_OK) != 0) return DependencyStatus::UnavailableInvalid;
    return DependencyStatus::Available;
}
}  // namespace

std::string_view dependencyStatusName(DependencyStatus s) {
    switch (s) {
        case DependencyStatus::Available:
            return "Available";
        case DependencyStatus::UnavailableDisabled:
            return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid:
            return "UnavailableInvalid";
        case DependencyStatus::UnavailableOther:
            return "UnavailableOther";
    }
    return "UnavailableOther";
}

std::string jsonEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            default:
                if (c < 0x20 || c == 0x7f) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += ch;
                }
        }
    }
    return out;
}

std::string eventLine(long long unixSeconds, std::string_view session, std::uint64_t seq,
                      std::int64_t ms, std::string_view name) {
    std::string line = "{\"t\": " + std::to_string(unixSeconds) + ", \"session\": \"";
    line += jsonEscape(session);
    line += "\", \"seq\": " + std::to_string(seq) + ", \"ms\": " + std::to_string(ms) +
            ", \"name\": \"";
    line += jsonEscape(name);
    line += "\"}\n";
    return line;
}

AnalyticsSdk::AnalyticsSdk() : session_(newSessionId()), clockBaseMs_(-steadyMs()) {}

AnalyticsSdk::~AnalyticsSdk() = default;

AnalyticsSdk& AnalyticsSdk::instance() {
    static AnalyticsSdk sdk;
    return sdk;
}

void AnalyticsSdk::setDirectory(std::string dir) {
    std::uint64_t earlier = 0;
    std::string file;
    {
        std::lock_guard lock(mutex_);
        dir_ = std::move(dir);
        lost_.reset();
        if (dir_.empty()) return;
        file = (fs::path(dir_) / kFileName).string();
        lost_ = std::make_unique<LostEventCounter>((fs::path(dir_) / kLostFileName).string());
        earlier = lost_->earlier() + (cutTrailingFragment(file) > 0 ? 1 : 0);
    }
    if (earlier > 0)
        Log::warning("analytics: an earlier run lost " + std::to_string(earlier) +
                     (earlier == 1 ? " event" : " events") + ": " + (earlier == 1 ? "it" : "they") +
                     " could not be written whole to " + file);
}

std::string AnalyticsSdk::directory() const {
    std::lock_guard lock(mutex_);
    return dir_;
}

void AnalyticsSdk::setSessionId(std::string id) {
    std::lock_guard lock(mutex_);
    session_ = std::move(id);
}

std::string AnalyticsSdk::sessionId() const {
    std::lock_guard lock(mutex_);
    return session_;
}

std::string AnalyticsSdk::eventFile() const {
    std::lock_guard lock(mutex_);
    return dir_.empty() ? std::string() : (fs::path(dir_) / kFileName).string();
}

void AnalyticsSdk::setClock(std::function<double()> seconds) {
    std::lock_guard lock(mutex_);
    clock_ = std::move(seconds);
    const std::int64_t reading = clock_ ? std::llround(clock_() * 1000.0) : steadyMs();
    clockBaseMs_ = lastMs_ - reading;
}

void AnalyticsSdk::setSpoolSink(std::function<std::string(std::string_view)> sink) {
    std::lock_guard lock(mutex_);
    spool_ = std::move(sink);
}

std::int64_t AnalyticsSdk::nowMs() {
    const std::int64_t reading = clock_ ? std::llround(clock_() * 1000.0) : steadyMs();
    lastMs_ = std::max(lastMs_, clockBaseMs_ + reading);
    return lastMs_;
}

void AnalyticsSdk::logEvent(std::string_view name) {
    std::lock_guard lock(mutex_);
    if (dir_.empty()) return;
    const std::string path = (fs::path(dir_) / kFileName).string();
    const std::string line = eventLine(unixSeconds(), session_, ++seq_, nowMs(), name);
    std::string err = appendWholeLine(path, line);
    if (!err.empty()) {
        ++lostThisProcess_;
        if (lost_) lost_->add();
    }
    if (spool_) {
        std::string spoolErr = spool_(line);
        if (!spoolErr.empty()) err = err.empty() ? spoolErr : err + "; " + spoolErr;
    }
    if (!err.empty()) throw AnalyticsSdkError(err);
}

std::uint64_t AnalyticsSdk::lostEvents() const {
    std::lock_guard lock(mutex_);
    return lostThisProcess_;
}

std::shared_future<DependencyStatus> AnalyticsSdk::checkDependenciesAsync() const {
    // The local sink answers at once; callers still treat the answer as arriving later, as
    // it does from a networked client.
    std::promise<DependencyStatus> result;
    result.set_value(checkDirectory(directory()));
    return result.get_future().share();
}

}  // namespace heist
