/*
 * Answers whether the process runs under WOW64 by calling IsWow64Process, looked up at run time,
 * so a kernel32 without it answers false. A test can inject its own answer instead.
 */
#include "wow64.h"

#include <windows.h>

#include <atomic>

namespace {

// Null means the system answer; atomic, so an injection and the queries may come from different
// threads.
std::atomic<Wow64Answer> injected{nullptr};

}  // namespace

bool SystemWow64Answer() {
    const HMODULE kernel = GetModuleHandleA("kernel32.dll");
    if (!kernel) return false;
    using IsWow64Function = BOOL(WINAPI*)(HANDLE, PBOOL);
    const auto is_wow64 = reinterpret_cast<IsWow64Function>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "IsWow64Process")));
    BOOL wow64 = FALSE;
    return is_wow64 && is_wow64(GetCurrentProcess(), &wow64) && wow64;
}

bool RunsUnderWow64() {
    const Wow64Answer answer = injected.load();
    return answer ? answer() : SystemWow64Answer();
}

void InjectWow64Answer(Wow64Answer answer) {
    injected.store(answer);
}
