#include "program_access_windows.h"

#include <windows.h>

#include <oleauto.h>
#include <tlhelp32.h>

#include <memory>
#include <string_view>

#include "handles.h"
#include "locale_text.h"
#include "plugin_guard.h"
#include "program_wait.h"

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

// UnRegisterTypeLib, looked up by name, since oleaut32 of old systems lacks it.
using UnregisterTypeLibrary = HRESULT(WINAPI*)(REFGUID, WORD, WORD, LCID, SYSKIND);

// The folder of the type library's help file (GetDocumentation of the library itself), with its
// trailing "\" or ":"; empty when the library names no help file or it has no folder.
std::u16string HelpFolder(ITypeLib& library) {
    BSTR raw = nullptr;
    if (FAILED(library.GetDocumentation(-1, nullptr, nullptr, nullptr, &raw))) return {};
    const SystemString help(raw);
    if (!help) return {};
    const std::u16string_view text(reinterpret_cast<const char16_t*>(help.get()),
                                   SysStringLen(help.get()));
    const std::size_t separator = text.find_last_of(u"\\:");
    return separator == std::u16string_view::npos ? std::u16string()
                                                  : std::u16string(text.substr(0, separator + 1));
}

bool RegisterTypeLibrary(const std::string& path, bool install) {
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
    std::u16string wide_path = AnsiToUtf16(path);
    // Loaded under the guard: a damaged file must give false, and Wine's reader stops at a
    // breakpoint on some (a header with the right magic whose offsets lie beyond the end).
    struct Load {
        const std::u16string& path;
        ITypeLib* library = nullptr;
        HRESULT result = E_FAIL;
    } load{wide_path};
    const GuardedRun run = RunGuarded(
        [](void* context) {
            auto& call = *static_cast<Load*>(context);
            call.result = LoadTypeLib(reinterpret_cast<LPCOLESTR>(call.path.c_str()), &call.library);
        },
        &load);
    if (!run.completed || FAILED(load.result) || !load.library) return false;
    const ComOwner<ITypeLib> library(load.library);
    TLIBATTR* attributes = nullptr;
    if (FAILED(library->GetLibAttr(&attributes)) || !attributes) return false;
    const TLIBATTR identity = *attributes;
    library->ReleaseTLibAttr(attributes);
    if (install) {
        std::u16string help_folder = HelpFolder(*library);
        return SUCCEEDED(RegisterTypeLib(
            library.get(), reinterpret_cast<LPOLESTR>(wide_path.data()),
            help_folder.empty() ? nullptr : reinterpret_cast<LPOLESTR>(help_folder.data())));
    }
    const HMODULE automation = GetModuleHandleA("oleaut32.dll");
    const auto unregister = reinterpret_cast<UnregisterTypeLibrary>(reinterpret_cast<void*>(
        automation ? GetProcAddress(automation, "UnRegisterTypeLib") : nullptr));
    if (!unregister) return false;
    return SUCCEEDED(unregister(identity.guid, identity.wMajorVerNum, identity.wMinorVerNum,
                                identity.lcid, identity.syskind));
}

bool RegisterServerProgram(const std::string& path, bool install) {
    // The path is quoted: unquoted, a path with blanks would reach the program as several
    // arguments before the switch.
    std::string command = "\"" + path + "\"" + (install ? " /regserver" : " /unregserver");
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!CreateProcessA(path.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &started)) {
        return false;
    }
    const FileHandle process(started.hProcess);
    const FileHandle thread(started.hThread);
    return true;
}

bool CallRegistrationEntry(const std::string& path, bool install) {
    using Entry = HRESULT(WINAPI*)();
    LibraryModule library(LoadLibraryA(path.c_str()));
    if (!library) return false;
    const auto entry = reinterpret_cast<Entry>(reinterpret_cast<void*>(
        GetProcAddress(library.get(), install ? "DllRegisterServer" : "DllUnregisterServer")));
    if (!entry) return false;
    // Called under the guard: a library that breaks down in its registration gives false instead
    // of ending the setup. On every failure the owner frees the library again.
    struct Call {
        Entry entry;
        HRESULT result = E_FAIL;
    } call{entry};
    const GuardedRun run = RunGuarded(
        [](void* context) {
            auto& registration = *static_cast<Call*>(context);
            registration.result = registration.entry();
        },
        &call);
    if (!run.completed || call.result != S_OK) return false;
    // A registered library stays loaded for the rest of the run.
    library.release();
    return true;
}

}  // namespace

bool WindowsProgramAccess::RegisterLibrary(LibraryKind kind, const std::string& path,
                                           bool install) {
    const OleScope ole;
    switch (kind) {
        case LibraryKind::kTypeLibrary:
            return RegisterTypeLibrary(path, install);
        case LibraryKind::kServerProgram:
            return RegisterServerProgram(path, install);
        case LibraryKind::kEntryPoints:
            return CallRegistrationEntry(path, install);
    }
    return false;
}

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

bool WindowsProgramAccess::RunHiddenAndWait(const std::string& program,
                                            const std::string& arguments) {
    const ComScope com(COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    ProgramStart start;
    start.file = program;
    start.parameters = arguments;
    start.hidden = true;
    start.wait = true;
    FileHandle process;
    if (!StartWithShell(start, process)) return false;
    if (process) ProgramExitCode(process.get(), true);
    return true;
}
