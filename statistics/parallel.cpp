/*
 * Runs a loop body over indices 0 to n-1 on a budget of threads: each thread, the caller included,
 * takes the next index from a shared atomic counter until none remain. The first exception thrown
 * is rethrown after every thread has joined.
 */
#include "statistics/parallel.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Below this many items a thread costs more than it saves.
constexpr int LEAST_PER_THREAD = 2;

}  // namespace

// hardware_concurrency reports 0 where the count is unknown.
int worker_count() {
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : static_cast<int>(cores);
}

// Example: 8 threads shared 3 ways gives 2 each; never fewer than 1.
int share_of(int threads, int ways) {
    return ways <= 1 ? std::max(threads, 1) : std::max(threads / ways, 1);
}

void parallel_for(int budget, int n, const std::function<void(int)>& f) {
    // Example: budget 8 with 5 items gives 2 threads; with 3 items, 1, so the loop runs inline.
    const int threads = std::min(budget, n / LEAST_PER_THREAD);
    if (threads <= 1) {
        for (int i = 0; i < n; ++i)
            f(i);
        return;
    }
    std::atomic<int> next{0};
    std::exception_ptr failure;
    std::mutex failure_lock;
    auto work = [&]() {
        for (int i = next++; i < n; i = next++) {
            try {
                f(i);
            } catch (...) {
                const std::lock_guard<std::mutex> hold(failure_lock);
                // Only the first exception is kept; the remaining indices still run.
                if (!failure) failure = std::current_exception();
            }
        }
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t) {
        try {
            pool.emplace_back(work);
        } catch (const std::system_error&) {
            break;  // no thread to be had: this one does the rest
        }
    }
    work();
    for (std::thread& t : pool)
        t.join();
    if (failure) std::rethrow_exception(failure);
}
