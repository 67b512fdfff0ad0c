#pragma once
// Runs fn(i) for i in [0, n) on all cores. Work items must write disjoint data, so the result
// does not depend on the thread count or scheduling.
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace gen {

// Cores this process may run on (honours taskset / container limits).
inline unsigned workerCount() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        int n = CPU_COUNT(&set);
        if (n > 0) return unsigned(n);
    }
    unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 2 : n;
}

template <class Fn>
void parallelFor(int n, Fn&& fn, unsigned threads = 0) {
    if (n <= 0) return;
    unsigned t = std::min<unsigned>(threads ? threads : workerCount(), unsigned(n));
    if (t <= 1) {
        for (int i = 0; i < n; ++i) fn(i);
        return;
    }
    std::atomic<int> nextItem{0};
    std::exception_ptr failure;
    std::mutex failureMutex;
    auto worker = [&] {
        for (int i; (i = nextItem.fetch_add(1)) < n;) {
            try {
                fn(i);
            } catch (...) {
                std::lock_guard<std::mutex> lock(failureMutex);
                if (!failure) failure = std::current_exception();
            }
        }
    };
    std::vector<std::thread> pool;
    for (unsigned k = 1; k < t; ++k) pool.emplace_back(worker);
    worker();
    for (auto& th : pool) th.join();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace gen
