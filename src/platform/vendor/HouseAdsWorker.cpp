/*
 * Runs jobs one at a time on its own thread, earliest due time first. Post starts the thread when
 * there is none, queues the job and wakes Loop, which sleeps until the first job is due. One mutex
 * guards the queue, flags and thread handle, but jobs run with it released. A Post after Stop
 * starts a new thread.
 */
#include "platform/vendor/HouseAdsWorker.h"

#include <exception>

#include "platform/core/Log.h"

namespace engine::vendor {

void HouseAdsWorker::Post(double delaySeconds, std::function<void()> job) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!thread_.joinable()) {
        stop_ = false;
        thread_ = std::thread([this] { Loop(); });
        id_ = thread_.get_id();
    }
    auto due = std::chrono::steady_clock::now() +
               std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                   std::chrono::duration<double>(delaySeconds < 0 ? 0 : delaySeconds));
    jobs_.push(Job{due, seq_++, std::move(job)});
    // The new job may be due before the one Loop is sleeping for, so Loop has to wake and look at
    // the top again.
    wake_.notify_all();
}

void HouseAdsWorker::WaitIdle() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (std::this_thread::get_id() == id_) return;  // a job waiting for itself would never end
    // Once Stop has taken the thread handle the wait ends too, even if the last job is still
    // finishing.
    idle_.wait(lock, [this] { return (jobs_.empty() && !running_) || !thread_.joinable(); });
}

void HouseAdsWorker::Stop() {
    std::thread t;
    decltype(jobs_) dropped;  // released outside the lock
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
        std::swap(dropped, jobs_);
        // Moved out so that the join happens without the lock; Loop needs the lock to see stop_,
        // and joining while holding it would deadlock.
        t = std::move(thread_);
        wake_.notify_all();
    }
    if (t.joinable()) {
        // A job may call Stop itself; a thread cannot join itself, so it is detached.
        if (t.get_id() == std::this_thread::get_id()) t.detach();
        else t.join();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    id_ = {};
    idle_.notify_all();
}

std::thread::id HouseAdsWorker::id() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return id_;
}

void HouseAdsWorker::Loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stop_) {
        if (jobs_.empty()) {
            idle_.notify_all();
            wake_.wait(lock);
            continue;
        }
        auto due = jobs_.top().due;
        if (due > std::chrono::steady_clock::now()) {
            wake_.wait_until(lock, due);
            continue;
        }
        {
            // top() is const, hence the cast. Only `fn` is moved from; the due time and sequence
            // number that order the heap stay intact for pop().
            std::function<void()> fn = std::move(const_cast<Job&>(jobs_.top()).fn);
            jobs_.pop();
            running_ = true;
            lock.unlock();
            // Run and release the job outside the lock: it may post again.
            try {
                fn();
            } catch (const std::exception& e) {
                Log::Error(std::string("house ads: a report failed on the worker: ") + e.what());
            } catch (...) {
                Log::Error("house ads: a report failed on the worker");
            }
        }
        lock.lock();
        running_ = false;
        if (jobs_.empty()) idle_.notify_all();
    }
}

}  // namespace engine::vendor
