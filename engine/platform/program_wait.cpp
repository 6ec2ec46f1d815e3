#include "program_wait.h"

namespace {

constexpr DWORD kWaitSlice = 1000;  // milliseconds between looks at the process

void DispatchPending() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

}  // namespace

std::int32_t ProgramExitCode(HANDLE process, bool wait) {
    if (wait) {
        do {
            DispatchPending();
        } while (WaitForSingleObject(process, kWaitSlice) == WAIT_TIMEOUT);
    }
    DWORD code = 0;
    return GetExitCodeProcess(process, &code) ? static_cast<std::int32_t>(code) : -1;
}
