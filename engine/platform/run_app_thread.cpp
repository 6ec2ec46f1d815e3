#include "run_app_thread.h"

#include <windows.h>

#include <objbase.h>
#include <shellapi.h>

#include <memory>
#include <utility>

#include "handles.h"
#include "program_wait.h"

namespace {

// ShellExecuteExA with the verb (null: the default verb); the process handle, null when the
// shell gave none; nothing when the call failed.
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

TRunApp::TRunApp(ProgressState& progress, ProgramStart start, GuardMaker guard)
    : LongOperationWorker(progress), start_(std::move(start)), guard_(std::move(guard)) {}

void TRunApp::Run() {
    const std::unique_ptr<FileSystemScope> scope = guard_();
    // COM on the worker thread for the shell's file associations.
    const ComScope com(COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    if (!ShellStart(start_, "open", process_) && !ShellStart(start_, nullptr, process_)) {
        exit_code_ = -1;
    } else if (!process_) {
        exit_code_ = 0;
    } else {
        exit_code_ = ProgramExitCode(process_.get(), start_.wait);
    }
    Wake();
}
