/*
 * Reads a checked address into memory, from the web through curl or from disk, and describes the
 * result as a status with a message. get picks the route by the kind of address; both routes
 * enforce the caller's byte limit and hand back no partial body. The curl handle is created at the
 * first web request and reused until the fetcher is destroyed, while the callbacks stop a transfer
 * that grows too large or is cancelled.
 */
#include "platform/adsdk/AdFetcher.h"

#include <curl/curl.h>

#include <chrono>
#include <fstream>
#include <mutex>

namespace heist {

namespace {

// Borrows the result's body for one transfer. tooLarge records that writeBody itself stopped the
// transfer, which curl's error code alone does not tell.
struct Sink {
    std::string* body;
    std::size_t max;
    bool tooLarge = false;
};

std::size_t writeBody(char* data, std::size_t size, std::size_t n, void* user) {
    auto* s = static_cast<Sink*>(user);
    std::size_t bytes = size * n;
    // Tested before appending, so the body never passes the limit: with 900 bytes held and a limit
    // of 1000, a block of 200 is refused whole.
    if (s->body->size() + bytes > s->max) {
        s->tooLarge = true;
        return 0;  // makes curl stop with CURLE_WRITE_ERROR
    }
    s->body->append(data, bytes);
    return bytes;
}

// A non-zero return makes curl stop with CURLE_ABORTED_BY_CALLBACK. A null flag means the transfer
// cannot be cancelled.
int progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* cancel = static_cast<const std::atomic<bool>*>(user);
    return (cancel && cancel->load()) ? 1 : 0;
}

double msSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

void initCurlOnce() {
    static std::once_flag once;
    // curl's global setup must run once, even when fetchers are created on several threads.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The flag is borrowed, so it must outlive the fetcher.
AdFetcher::AdFetcher(const std::atomic<bool>* cancel) : cancel_(cancel) {
    initCurlOnce();
}

AdFetcher::~AdFetcher() {
    if (curl_) curl_easy_cleanup(static_cast<CURL*>(curl_));
}

// A refused address is answered without touching network or disk. The timeout applies to web
// addresses only.
FetchResult AdFetcher::get(const CheckedAddress& a, double timeoutSeconds, std::size_t maxBytes) {
    switch (a.kind) {
        case AddressKind::Web:
            return getWeb(a.address, timeoutSeconds, maxBytes);
        case AddressKind::File:
            return getFile(a.address, maxBytes);
        case AddressKind::Refused:
            break;
    }
    FetchResult r;
    r.status = FetchResult::Status::NetworkError;
    r.message = "refused address " + a.address + ": " + a.why;
    return r;
}

FetchResult AdFetcher::getFile(const std::string& path, std::size_t maxBytes) {
    auto t0 = std::chrono::steady_clock::now();
    FetchResult r;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        r.status = FetchResult::Status::NotFound;
        r.message = "cannot read " + path;
        return r;
    }
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    if (size < 0 || static_cast<std::size_t>(size) > maxBytes) {
        r.status = FetchResult::Status::TooLarge;
        r.message = path + " is larger than " + std::to_string(maxBytes) + " bytes";
        return r;
    }
    in.seekg(0);
    r.body.resize(static_cast<std::size_t>(size));
    in.read(r.body.data(), size);
    // A short read, as when the file shrank after being measured, sets the stream's fail state;
    // the partly filled body is then discarded.
    if (!in) {
        r.status = FetchResult::Status::NotFound;
        r.message = "cannot read " + path;
        r.body.clear();
        return r;
    }
    r.status = FetchResult::Status::Ok;
    r.milliseconds = msSince(t0);
    return r;
}

FetchResult AdFetcher::getWeb(const std::string& url, double timeoutSeconds, std::size_t maxBytes) {
    auto t0 = std::chrono::steady_clock::now();
    FetchResult r;
    if (!curl_) curl_ = curl_easy_init();
    CURL* c = static_cast<CURL*>(curl_);
    if (!c) {
        r.message = "curl could not start";
        return r;
    }
    // Clears the options of the previous request, among them the pointer to its finished Sink, but
    // keeps open connections for reuse.
    curl_easy_reset(c);
    Sink sink{&r.body, maxBytes};
    // curl takes 0 as no timeout at all, so the value is kept to at least 1 ms; 2.5 seconds
    // becomes 2500.
    long timeoutMs = static_cast<long>(std::max(1.0, timeoutSeconds * 1000));
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    // Keeps curl from using signals for timeouts, which would be unsuitable off the main thread.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // The address policy saw only the first address, so redirect targets are limited to the same
    // schemes here.
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(c, CURLOPT_USERAGENT, "Heist/1.0 (Linux; ad client)");
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
    // curl calls the progress function only when this is switched off, and cancelling depends on
    // it.
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, progress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(cancel_));
    // Lets curl give up early when the server announces a larger size; writeBody covers answers of
    // unannounced length. A limit of 0 would mean no limit to curl, so it is not passed on.
    if (maxBytes > 0)
        curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBytes));
    CURLcode rc = curl_easy_perform(c);
    r.milliseconds = msSince(t0);
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    r.httpStatus = static_cast<int>(status);
    // curl reports success for any complete HTTP answer, so the status is judged here: 404 and 410
    // become NotFound, 503 becomes HttpError.
    if (rc == CURLE_OK) {
        if (status >= 200 && status < 300) {
            r.status = FetchResult::Status::Ok;
        } else {
            r.status = status == 404 || status == 410 ? FetchResult::Status::NotFound
                                                      : FetchResult::Status::HttpError;
            r.message = "HTTP " + std::to_string(status) + " from " + url;
            r.body.clear();
        }
        return r;
    }
    r.body.clear();
    // tooLarge is looked at first because a stop by writeBody arrives as a write error, which
    // would otherwise end up as NetworkError below.
    if (sink.tooLarge || rc == CURLE_FILESIZE_EXCEEDED) {
        r.status = FetchResult::Status::TooLarge;
        r.message = url + " is larger than " + std::to_string(maxBytes) + " bytes";
    } else if (rc == CURLE_OPERATION_TIMEDOUT) {
        r.status = FetchResult::Status::Timeout;
        r.message = "no answer from " + url + " within " + std::to_string(timeoutMs) + " ms";
    } else if (rc == CURLE_ABORTED_BY_CALLBACK) {
        r.status = FetchResult::Status::Cancelled;
        r.message = "cancelled";
    } else {
        r.status = FetchResult::Status::NetworkError;
        r.message = std::string(curl_easy_strerror(rc)) + " (" + url + ")";
    }
    return r;
}

}  // namespace heist
