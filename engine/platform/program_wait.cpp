#include "program_wait.h"

#include <shellapi.h>

namespace {

constexpr DWORD kWaitSlice = 1000;  // milliseconds between looks at the process

void DispatchPending() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

// ShellExecuteExA with the verb (null: the default verb).
bool ShellStart(const ProgramStart& start, const char* verb, FileHandle& process) {
    SHELLEXECUTEINFOA info{};
    info.cbSize = sizeof info;  // the size of this build's structure: 60 bytes in 32-bit builds
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = verb;
    info.lpFile = start.file.c_str();
    info.lpParameters = start.parameters.c_str();
    info.nShow = start.hidden ? SW_HIDE : SW_SHOW;
    if (!ShellExecuteExA(&info)) return false;
    process.reset(info.hProcess);
    return true;
}

}  // namespace

bool StartWithShell(const ProgramStart& start, FileHandle& process) {
    return ShellStart(start, "open", process) || ShellStart(start, nullptr, process);
}

std::int32_t ProgramExitCode(HANDLE process, bool wait) {
    if (wait) {
        do {
            DispatchPending();
        } while (WaitForSingleObject(process, kWaitSlice) == WAIT_TIMEOUT);
    }
    DWORD code = 0;
    return GetExitCodeProcess(process, &code) ? static_cast<std::int32_t>(code) : -1;
}
