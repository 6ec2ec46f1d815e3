#pragma once

#include <cstdint>

// The abort trap: while it lives, a call of the C runtime's abort() on the thread that created
// it raises the structured exception kAbortExceptionCode on that thread instead of ending the
// process, so that a guard on the stack (plugin_guard.h) handles it like a crash.
//
// Why: a plug-in library built with GCC for 32-bit Windows unwinds its C++ exceptions with its
// own copy of the unwinder, which knows only the library's own frames. An exception that leaves
// the library finds no handler there and ends in std::terminate, which calls abort(). abort()
// raises SIGABRT through the C runtime msvcrt.dll, which the engine and such libraries share,
// so the engine's signal handler runs on the library's thread before the process would end.
// The same holds for a library of either build that calls abort() or std::terminate itself.
//
// abort() reports itself before it raises the signal (a message box in a GUI program), so the
// trap also sends the runtime's error messages to standard error while it lives. The handler
// and the error mode are process-wide: one trap at a time in the process. abort() on any other
// thread finds the handler, which returns, and ends the process as it would have without it.
// Libraries with a C runtime of their own (another msvcr*.dll, ucrtbase.dll) are not reached.
class AbortTrap {
  public:
    // The code of the structured exception raised in place of abort() (a customer code).
    static constexpr std::uint32_t kAbortExceptionCode = 0xE0AB0127;

    AbortTrap();
    ~AbortTrap();

    AbortTrap(const AbortTrap&) = delete;
    AbortTrap& operator=(const AbortTrap&) = delete;

  private:
    using Handler = void (*)(int);
    Handler previous_handler_;
    int previous_error_mode_;
};
