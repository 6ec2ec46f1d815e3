/*
 * Starts Run Program As's program on a worker thread, either directly with CreateProcessA or as
 * another user through the UserLogon seam. Run takes the guard and stores the result of
 * StartAndWait. StartAndWait builds the command line, the environment and the startup information,
 * then picks the path. StartAsUser logs on, grants station and desktop access and starts the
 * process, and Finish closes both handles and returns the exit code.
 */
#include "run_as_thread.h"

#include <optional>
#include <string>
#include <utility>

#include "handles.h"
#include "program_wait.h"
#include "run_as_rules.h"

namespace {

// The name of a window station or desktop (UOI_NAME), or the fallback when it cannot be read.
std::string ObjectName(HANDLE object, const char* fallback) {
    char name[256] = {};
    DWORD needed = 0;
    // Passing sizeof name - 1 keeps the array's last byte at zero, so the name stays terminated
    // even when a long one fills the buffer.
    if (!object || !GetUserObjectInformationA(object, UOI_NAME, name, sizeof name - 1, &needed)) {
        return fallback;
    }
    return name;
}

bool IsNtBased() {
    // The top bit of GetVersion is clear on NT-based systems and set on the older family.
    return (GetVersion() & 0x80000000u) == 0;
}

}  // namespace

TRunAs::TRunAs(ProgressState& progress, RunAsRequest request, GuardMaker guard, UserLogon& logon)
    : LongOperationWorker(progress),
      request_(std::move(request)),
      guard_(std::move(guard)),
      logon_(logon) {}

void TRunAs::Run() {
    const std::unique_ptr<FileSystemScope> scope = guard_();
    exit_code_ = StartAndWait();
    Wake();
}

std::int32_t TRunAs::StartAndWait() {
    std::optional<std::string> environment = EnvironmentBlock(request_.environment);
    // The pointer reaches into the optional string, which lives until StartAndWait returns.
    void* block = environment ? environment->data() : nullptr;
    std::string command_line = RunAsCommandLine(request_.program, request_.arguments);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;  // the size of this build's structure: 68 bytes in 32-bit builds
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = ShowCommandOf(request_.show_mode);
    if (!request_.user.empty()) {
        if (!IsNtBased()) return kRunAsNoNtSystem;
        return StartAsUser(startup, command_line, block);
    }
    PROCESS_INFORMATION process{};
    // CreateProcessA may write into the command line, hence the writable buffer of the local
    // string.
    if (!CreateProcessA(nullptr, command_line.data(), nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE,
                        block, nullptr, &startup, &process)) {
        return ProcessFailureCode(false, GetLastError());
    }
    return Finish(process);
}

std::int32_t TRunAs::StartAsUser(STARTUPINFOA& startup, std::string& command_line,
                                 void* environment) {
    DWORD error = 0;
    const FileHandle token =
        logon_.Logon(request_.user, request_.domain, request_.password, error);
    if (!token) return LogonFailureCode(error);
    const std::string station = ObjectName(GetProcessWindowStation(), "WinSta0");
    const std::string desktop = ObjectName(GetThreadDesktop(GetCurrentThreadId()), "Default");
    const std::unique_ptr<ObjectAccessGrant> station_access =
        logon_.GrantAccess(UserObject::kWindowStation, station, token.get());
    if (!station_access) return kRunAsStationRefused;
    const std::unique_ptr<ObjectAccessGrant> desktop_access =
        logon_.GrantAccess(UserObject::kDesktop, desktop, token.get());
    if (!desktop_access) {
        // A refused desktop grant undoes the station grant that was already made.
        station_access->Revoke();
        return kRunAsDesktopRefused;
    }
    std::string desktop_path = station + "\\" + desktop;
    std::string title = request_.domain + request_.user;
    // desktop_path and title stay alive in this frame until StartProcess has used them.
    startup.lpDesktop = desktop_path.data();
    startup.lpTitle = title.data();
    PROCESS_INFORMATION process{};
    error = logon_.StartProcess(token.get(), command_line,
                                CREATE_NEW_CONSOLE | CREATE_NEW_PROCESS_GROUP, environment,
                                startup, process);
    if (error != 0) {
        desktop_access->Revoke();
        station_access->Revoke();
        return ProcessFailureCode(true, error);
    }
    const std::int32_t code = Finish(process);
    // Without waiting, the grants stay in place for the program that is still running.
    if (request_.wait) {
        desktop_access->Revoke();
        station_access->Revoke();
    }
    return code;
}

std::int32_t TRunAs::Finish(PROCESS_INFORMATION& process) {
    // Both handles are owned here, so each is closed when Finish returns.
    const FileHandle process_handle(process.hProcess);
    const FileHandle thread_handle(process.hThread);
    return ProgramExitCode(process_handle.get(), request_.wait);
}
