#include "abort_trap.h"

#include <windows.h>

#include <atomic>
#include <csignal>
#include <cstdlib>

namespace {

// The thread whose abort() is turned into an exception; 0 while no trap lives.
std::atomic<DWORD> g_trapped_thread{0};

extern "C" void OnAbortSignal(int) {
    if (GetCurrentThreadId() != g_trapped_thread.load()) return;  // abort() goes on to _exit(3)
    RaiseException(AbortTrap::kAbortExceptionCode, EXCEPTION_NONCONTINUABLE, 0, nullptr);
}

}  // namespace

AbortTrap::AbortTrap()
    : previous_handler_(std::signal(SIGABRT, OnAbortSignal)),
      previous_error_mode_(_set_error_mode(_OUT_TO_STDERR)) {
    g_trapped_thread.store(GetCurrentThreadId());
}

AbortTrap::~AbortTrap() {
    g_trapped_thread.store(0);
    _set_error_mode(previous_error_mode_);
    std::signal(SIGABRT, previous_handler_ == SIG_ERR ? SIG_DFL : previous_handler_);
}
