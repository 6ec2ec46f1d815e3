/*
 * Runs Run Program's start on the worker thread in a fixed order: the guard and the COM scope
 * first, then the shell start, then the exit code, then Wake to end the caller's wait.
 */
#include "run_app_thread.h"

#include <windows.h>

#include <objbase.h>

#include <memory>
#include <utility>

#include "handles.h"
#include "program_wait.h"

TRunApp::TRunApp(ProgressState& progress, ProgramStart start, GuardMaker guard)
    : LongOperationWorker(progress), start_(std::move(start)), guard_(std::move(guard)) {}

void TRunApp::Run() {
    const std::unique_ptr<FileSystemScope> scope = guard_();
    // COM on the worker thread for the shell's file associations.
    const ComScope com(COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    if (!StartWithShell(start_, process_)) {
        exit_code_ = -1;
    } else if (!process_) {
        exit_code_ = 0;
    } else {
        exit_code_ = ProgramExitCode(process_.get(), start_.wait);
    }
    Wake();
}
