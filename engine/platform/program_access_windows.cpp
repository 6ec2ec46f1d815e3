#include "program_access_windows.h"

#include <windows.h>

#include <tlhelp32.h>

#include <memory>

#include "handles.h"

namespace {

// The buffers Terminate Program reads class names and window texts into.
constexpr int kWindowTextBuffer = 260;

struct CloseServiceManagerHandle {
    void operator()(SC_HANDLE handle) const { CloseServiceHandle(handle); }
};
// An open service manager or service.
using ServiceHandle = std::unique_ptr<SC_HANDLE__, CloseServiceManagerHandle>;

// The text of a buffer that a call filled with `length` characters (0 or less: none).
std::string Filled(const char* buffer, int length) {
    return length > 0 ? std::string(buffer, static_cast<std::size_t>(length)) : std::string();
}

}  // namespace

std::vector<std::string> WindowsProgramAccess::ProcessExecutables() {
    std::vector<std::string> executables;
    const FileHandle snapshot =
        MakeOwned<FileHandle>(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) return executables;
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32First(snapshot.get(), &entry); more;
         more = Process32Next(snapshot.get(), &entry)) {
        // szExeFile is ended by a zero within the entry; strnlen keeps a damaged one inside.
        executables.emplace_back(entry.szExeFile, strnlen(entry.szExeFile, MAX_PATH));
    }
    return executables;
}

std::vector<TopLevelWindow> WindowsProgramAccess::TopLevelWindows() {
    std::vector<TopLevelWindow> windows;
    const DWORD own_process = GetCurrentProcessId();
    for (HWND window = GetWindow(GetDesktopWindow(), GW_CHILD); window;
         window = GetWindow(window, GW_HWNDNEXT)) {
        char class_name[kWindowTextBuffer] = {};
        char text[kWindowTextBuffer] = {};
        DWORD process = 0;
        GetWindowThreadProcessId(window, &process);
        TopLevelWindow found;
        found.handle = reinterpret_cast<std::uintptr_t>(window);
        found.class_name = Filled(class_name, GetClassNameA(window, class_name, kWindowTextBuffer));
        found.text = Filled(text, GetWindowTextA(window, text, kWindowTextBuffer));
        found.own_process = process == own_process;
        windows.push_back(std::move(found));
    }
    return windows;
}

void WindowsProgramAccess::PostCancelAndClose(std::uintptr_t window) {
    const HWND handle = reinterpret_cast<HWND>(window);
    PostMessageA(handle, WM_CANCELMODE, 0, 0);
    PostMessageA(handle, WM_CLOSE, 0, 0);
}

std::optional<std::uint32_t> WindowsProgramAccess::ServiceState(const std::string& computer,
                                                                 const std::string& name) {
    const ServiceHandle manager(
        OpenSCManagerA(computer.empty() ? nullptr : computer.c_str(), nullptr, SC_MANAGER_CONNECT));
    if (!manager) return std::nullopt;
    const ServiceHandle service(OpenServiceA(manager.get(), name.c_str(), SERVICE_QUERY_STATUS));
    if (!service) return std::nullopt;
    SERVICE_STATUS status{};
    if (!QueryServiceStatus(service.get(), &status)) return std::nullopt;
    return status.dwCurrentState;
}
