/*
 * Sends stored reports one by one over HTTP with libcurl and records each success in the report's
 * own file. uploadReports posts the text as it is on disk, then sets the flag through
 * updateReport; a failed report keeps its flag and is left for a later call. The cancel flag is
 * read between reports and, through a progress callback, during a transfer.
 */
#include "platform/crash/CrashUploader.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

#include "platform/crash/CrashStore.h"

namespace heist::crash {

namespace {

std::size_t discardBody(char*, std::size_t size, std::size_t count, void*) {
    // Claiming every byte matters: libcurl takes a smaller count as a write error and aborts.
    // Without this callback the answer would go to standard output.
    return size * count;
}

int stopWhenCancelled(void* cancel, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // A nonzero result makes curl_easy_perform return an error, so a cancelled transfer counts as
    // failed and not as sent.
    return static_cast<const std::atomic<bool>*>(cancel)->load() ? 1 : 0;
}

/// Posts one body; empty on a 2xx answer, else what went wrong.
std::string post(const std::string& url, const std::string& body, const std::atomic<bool>& cancel) {
    CURL* curl = curl_easy_init();
    if (!curl) return "cannot start an HTTP transfer";
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are not followed, so a 302 ends as a failure in the status test below.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    // Transfers run on a worker thread, where libcurl must not use signals for its timeouts.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // libcurl keeps this pointer without copying, so body must live until the transfer ends. The
    // explicit size saves it from looking for a zero byte.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discardBody);
    // The progress callback is not called unless this is switched off.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, stopWhenCancelled);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &cancel);
    CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    if (rc != CURLE_OK) return curl_easy_strerror(rc);
    if (status < 200 || status > 299)
        return "the collector answered HTTP " + std::to_string(status);
    return {};
}

}  // namespace

bool isUploadAddress(std::string_view url) {
    for (std::string_view scheme : {std::string_view("http://"), std::string_view("https://")})
        if (url.size() > scheme.size() && url.substr(0, scheme.size()) == scheme &&
            url[scheme.size()] != '/')
            return url.find_first_of(" \t\r\n") == std::string_view::npos;
    return false;
}

UploadResult uploadReports(const std::string& crashDir, const std::string& url,
                           const std::atomic<bool>& cancel) {
    UploadResult result;
    if (!isUploadAddress(url)) {
        result.lastError = "'" + url + "' is not an http or https address";
        return result;
    }
    static std::once_flag curlReady;
    // libcurl's global setup has to precede the first transfer; call_once keeps it to one run even
    // when several threads get here.
    std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    auto entries = listReports(crashDir);
    std::reverse(entries.begin(), entries.end());  // oldest first
    for (auto& entry : entries) {
        if (cancel.load()) break;
        if (!entry.report || entry.report->uploaded) continue;
        std::string error;
        auto body = reportText(entry.path, error);
        // If the text cannot be read, error is already filled and the report takes the failure
        // branch.
        if (body) error = post(url, *body, cancel);
        if (error.empty()) {
            entry.report->uploaded = true;
            // A report that was posted but could not be marked counts as failed, because its file
            // still says it is unsent and the next call posts it again.
            if (!updateReport(*entry.report, error)) {
                ++result.failed;
                result.lastError = error;
                continue;
            }
            ++result.sent;
        } else {
            ++result.failed;
            result.lastError = error;
        }
    }
    return result;
}

}  // namespace heist::crash
