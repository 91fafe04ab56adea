#pragma once
// AdWorker: one thread that runs the client's blocking jobs (fetching, decoding) in order.
// Jobs get the thread's own fetcher. The thread starts with the first job and ends with the
// worker: pending jobs are dropped and a transfer in progress is cancelled.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "platform/adsdk/AdFetcher.h"

namespace heist {

class AdWorker {
public:
    using Job = std::function<void(AdFetcher&)>;

    AdWorker() = default;
    ~AdWorker();
    AdWorker(const AdWorker&) = delete;
    AdWorker& operator=(const AdWorker&) = delete;

    void post(Job job);
    /// Blocks until no job is queued or running (tests and tools).
    void waitIdle();
    [[nodiscard]] bool idle();

private:
    void run();
    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::deque<Job> jobs_;
    bool stop_ = false, running_ = false;
    std::atomic<bool> cancel_{false};
    std::thread thread_;
};

}  // namespace heist
