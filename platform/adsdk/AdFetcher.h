#pragma once
// AdFetcher: reads what an address names: a web address through libcurl (GET, http and https
// only, redirects to the same two schemes only, a time limit and a size limit), or a file of
// the house-ad catalogue. One fetcher per thread (it keeps one curl handle); it blocks, so it
// runs on the client's worker threads, never on the main loop.
#include <atomic>
#include <cstddef>
#include <string>

#include "platform/adsdk/AdAddress.h"

namespace heist {

struct FetchResult {
    enum class Status { Ok, NotFound, HttpError, Timeout, NetworkError, TooLarge, Cancelled };
    Status status = Status::NetworkError;
    int httpStatus = 0;
    std::string body;
    std::string message;  ///< what went wrong, for logs
    double milliseconds = 0;
    bool ok() const { return status == Status::Ok; }
};

class AdFetcher {
public:
    /// `cancel`, when set, aborts a transfer in progress (shutdown).
    explicit AdFetcher(const std::atomic<bool>* cancel = nullptr);
    ~AdFetcher();
    AdFetcher(const AdFetcher&) = delete;
    AdFetcher& operator=(const AdFetcher&) = delete;

    /// Reads a checked address within `timeoutSeconds` (of real time) and `maxBytes`.
    FetchResult get(const CheckedAddress& address, double timeoutSeconds, std::size_t maxBytes);

private:
    FetchResult getWeb(const std::string& url, double timeoutSeconds, std::size_t maxBytes);
    FetchResult getFile(const std::string& path, std::size_t maxBytes);
    void* curl_ = nullptr;
    const std::atomic<bool>* cancel_;
};

/// Once per process, before any thread uses curl.
void initCurlOnce();

}  // namespace heist
