#pragma once
// The house-ads network's worker thread: runs posted jobs in due-time order (wall clock).
// Internal to the vendor stand-ins.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <queue>
#include <thread>
#include <vector>

namespace engine::vendor {

class HouseAdsWorker {
public:
    HouseAdsWorker() = default;
    ~HouseAdsWorker() { Stop(); }
    HouseAdsWorker(const HouseAdsWorker&) = delete;
    HouseAdsWorker& operator=(const HouseAdsWorker&) = delete;

    // Runs `job` on the worker after `delaySeconds` of wall time; jobs due at the same moment run
    // in the order posted. Starts the thread on first use.
    void Post(double delaySeconds, std::function<void()> job);
    // Blocks until no job is queued or running.
    void WaitIdle();
    // Drops queued jobs, waits for the running one and ends the thread.
    void Stop();
    std::thread::id id() const;

private:
    struct Job {
        std::chrono::steady_clock::time_point due;
        uint64_t seq;
        std::function<void()> fn;
    };
    struct Later {
        bool operator()(const Job& a, const Job& b) const {
            return a.due != b.due ? a.due > b.due : a.seq > b.seq;
        }
    };
    void Loop();

    mutable std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::priority_queue<Job, std::vector<Job>, Later> jobs_;
    uint64_t seq_ = 0;
    bool running_ = false;  // a job is executing
    bool stop_ = false;
    std::thread thread_;
    std::thread::id id_;
};

}  // namespace engine::vendor
