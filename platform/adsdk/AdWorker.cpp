/*
 * Runs posted jobs one at a time on a thread that the first post() starts. mutex_ guards the queue
 * and both flags; wake_ signals work or shutdown to the thread, and idle_ signals waiters. cancel_
 * is atomic because the fetcher holds its address outside that lock.
 */
#include "platform/adsdk/AdWorker.h"

namespace heist {

AdWorker::~AdWorker() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
        jobs_.clear();
    }
    // Set before the join, since clearing the queue does not touch a job already running and
    // join() waits for it to return.
    cancel_ = true;
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void AdWorker::post(Job job) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stop_) return;
    jobs_.push_back(std::move(job));
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    wake_.notify_one();
}

void AdWorker::run() {
    AdFetcher fetcher(&cancel_);
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
        if (stop_) break;
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        running_ = true;
        // Unlocked during the job so that post() and idle() do not block behind a long fetch.
        lock.unlock();
        job(fetcher);
        job = nullptr;  // captured state goes before the worker reports idle
        lock.lock();
        running_ = false;
        if (jobs_.empty()) idle_.notify_all();
    }
    running_ = false;
    idle_.notify_all();
}

void AdWorker::waitIdle() {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return stop_ || (jobs_.empty() && !running_); });
}

bool AdWorker::idle() {
    std::lock_guard<std::mutex> lock(mutex_);
    return jobs_.empty() && !running_;
}

}  // namespace heist
