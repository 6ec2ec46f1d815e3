#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

// A mutex (not recursive) whose lock and unlock cost one atomic operation each while no other
// thread wants it; a thread that has to wait sleeps on a condition variable. The threads
// library's mutex costs a call into it every time, and the statement cycle takes the store's
// and the translations' locks many times a statement, nearly always uncontended.
//
// state_: 0 free, 1 held, 2 held and another thread may be waiting. A waiter sets 2 while it
// holds wait_lock_ and then waits, so an unlock that finds 2 and notifies under wait_lock_
// cannot slip in between the waiter's look at the state and its sleep.
class FastLock {
  public:
    void lock() {
        int expected = 0;
        if (!state_.compare_exchange_strong(expected, 1, std::memory_order_acquire)) Wait();
    }

    void unlock() {
        if (state_.exchange(0, std::memory_order_release) == 2) WakeOne();
    }

  private:
    void Wait() {
        std::unique_lock hold(wait_lock_);
        while (state_.exchange(2, std::memory_order_acquire) != 0) woken_.wait(hold);
    }

    void WakeOne() {
        std::lock_guard hold(wait_lock_);
        woken_.notify_one();
    }

    std::atomic<int> state_{0};
    std::mutex wait_lock_;
    std::condition_variable woken_;
};
