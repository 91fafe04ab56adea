#include "platform/analytics_sdk/ClickHouseClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "platform/analytics_sdk/EventSchema.h"

namespace heist {

namespace {
constexpr std::size_t kMaxAnswerBytes = std::size_t(1) << 30;
constexpr std::string_view kSchemaTable = "heist_events";
constexpr std::string_view kCreate = "CREATE TABLE IF NOT EXISTS ";

struct Transfer {
    std::string* body;
    const std::function<bool()>* giveUp;
};

std::size_t collect(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    if (t->body->size() + n > kMaxAnswerBytes) return 0;  // ends the transfer
    t->body->append(data, n);
    return n;
}

int progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    return *t->giveUp && (*t->giveUp)() ? 1 : 0;
}

/// The first line of a server answer, trimmed to a log line's length.
std::string firstLine(const std::string& body) {
    std::string s = body.substr(0, body.find('\n'));
    if (s.size() > 300) s = s.substr(0, 300) + "...";
    return s;
}

std::string urlEncode(CURL* curl, std::string_view text) {
    char* e = curl_easy_escape(curl, text.data(), static_cast<int>(text.size()));
    std::string s = e ? e : "";
    curl_free(e);
    return s;
}
}  // namespace

int CollectorReply::serverCode() const {
    if (status == 0 || status == 200) return 0;
    const auto p = body.find("Code: ");
    return p == std::string::npos ? 0 : std::atoi(body.c_str() + p + 6);
}

bool isEventTableName(std::string_view table) {
    bool start = true;
    int dots = 0;
    if (table.empty() || table.size() > 128) return false;
    for (char c : table) {
        if (c == '.') {
            if (start || ++dots > 1) return false;
            start = true;
            continue;
        }
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !(digit && !start)) return false;
        start = false;
    }
    return !start;
}

std::string eventTableStatement(std::string_view table) {
    std::string s = kEventTableSchema;
    const auto at = s.find(std::string(kCreate) + std::string(kSchemaTable));
    if (at != std::string::npos) s.replace(at + kCreate.size(), kSchemaTable.size(), table);
    return s;
}

std::string redactedAddress(std::string_view address) {
    const auto scheme = address.find("://");
    if (scheme == std::string_view::npos) return std::string(address);
    const auto hostStart = scheme + 3;
    const auto pathStart = address.find('/', hostStart);
    const auto at = address.rfind('@', pathStart);
    if (at == std::string_view::npos || at < hostStart) return std::string(address);
    return std::string(address.substr(0, hostStart)) + std::string(address.substr(at + 1));
}

ClickHouseClient::ClickHouseClient(std::string address) : address_(std::move(address)) {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    while (!address_.empty() && address_.back() == '/') address_.pop_back();
    curl_ = curl_easy_init();
}

ClickHouseClient::~ClickHouseClient() {
    if (curl_) curl_easy_cleanup(static_cast<CURL*>(curl_));
}

void ClickHouseClient::setTimeouts(double connectSeconds, double totalSeconds) {
    connectMs_ = std::max(1L, static_cast<long>(connectSeconds * 1000));
    totalMs_ = std::max(1L, static_cast<long>(totalSeconds * 1000));
}

CollectorReply ClickHouseClient::insertLines(std::string_view table, std::string_view lines) {
    if (!isEventTableName(table))
        return {0, {}, "'" + std::string(table) + "' is not a table name"};
    const std::string query = "INSERT INTO " + std::string(table) + " FORMAT JSONEachRow";
    if (!curl_) return {0, {}, "the HTTP client could not start"};
    return post(address_ + "/?query=" + urlEncode(static_cast<CURL*>(curl_), query), lines);
}

CollectorReply ClickHouseClient::run(std::string_view sql) {
    return post(address_ + "/", sql);
}

CollectorReply ClickHouseClient::createEventTable(std::string_view table) {
    if (!isEventTableName(table))
        return {0, {}, "'" + std::string(table) + "' is not a table name"};
    return run(eventTableStatement(table));
}

CollectorReply ClickHouseClient::post(const std::string& url, std::string_view body) {
    CollectorReply r;
    auto* curl = static_cast<CURL*>(curl_);
    if (!curl) {
        r.error = "the HTTP client could not start";
        return r;
    }
    Transfer t{&r.body, &giveUp_};
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, "Expect:");  // no 100-continue round trip
    headers = curl_slist_append(headers, "Content-Type: text/plain; charset=utf-8");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, connectMs_);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, totalMs_);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    const CURLcode code = curl_easy_perform(curl);
    curl_slist_free_all(headers);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    const std::string where = redactedAddress(address_);
    if (code != CURLE_OK) {
        r.error = where + ": " + curl_easy_strerror(code);
        return r;
    }
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &r.status);
    if (r.status != 200)
        r.error = where + " answered " + std::to_string(r.status) + ": " + firstLine(r.body);
    return r;
}

}  // namespace heist
