#include "fast_lock.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

// Threads that take the lock in turn, holding it across a yield so that the others have to
// wait and be woken: no increment is lost and every thread ends (no missed wake-up).
TEST(FastLock, ExcludesAndWakesEveryWaiter) {
    FastLock lock;
    long long counter = 0;
    constexpr int kThreads = 4;
    constexpr int kTurns = 5000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < kTurns; ++i) {
                std::lock_guard hold(lock);
                const long long seen = counter;
                if (i % 64 == 0) std::this_thread::yield();
                counter = seen + 1;
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(counter, static_cast<long long>(kThreads) * kTurns);
}
