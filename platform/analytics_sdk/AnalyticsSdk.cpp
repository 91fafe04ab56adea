#include "platform/analytics_sdk/AnalyticsSdk.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace heist {

namespace {
constexpr const char* kFileName = "analytics.jsonl";

long long unixSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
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

AnalyticsSdk::AnalyticsSdk()
    : session_(std::to_string(unixSeconds()) + "-" + std::to_string(::getpid())) {}

AnalyticsSdk& AnalyticsSdk::instance() {
    static AnalyticsSdk sdk;
    return sdk;
}

void AnalyticsSdk::setDirectory(std::string dir) {
    std::lock_guard lock(mutex_);
    dir_ = std::move(dir);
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

void AnalyticsSdk::logEvent(std::string_view name) {
    std::string path = eventFile();
    if (path.empty()) return;
    std::string line = "{\"t\": " + std::to_string(unixSeconds()) + ", \"session\": \"" +
                       jsonEscape(sessionId()) + "\", \"name\": \"" + jsonEscape(name) + "\"}\n";
    std::FILE* f = std::fopen(path.c_str(), "a");
    if (!f) throw AnalyticsSdkError("cannot open " + path + ": " + std::strerror(errno));
    bool ok = std::fwrite(line.data(), 1, line.size(), f) == line.size();
    int err = ok ? 0 : errno;
    // A full disk often shows only when the buffer is flushed.
    if (std::fclose(f) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) throw AnalyticsSdkError("cannot write " + path + ": " + std::strerror(err));
}

std::shared_future<DependencyStatus> AnalyticsSdk::checkDependenciesAsync() const {
    // The local sink answers at once; callers still treat the answer as arriving later, as
    // it does from a networked client.
    std::promise<DependencyStatus> result;
    result.set_value(checkDirectory(directory()));
    return result.get_future().share();
}

}  // namespace heist
