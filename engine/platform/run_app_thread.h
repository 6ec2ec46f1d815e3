#pragma once

#include <cstdint>
#include <utility>

#include "handles.h"
#include "long_operation.h"
#include "runner_platform.h"

// TRunApp: the worker of Run Program. On its own thread it takes the redirection guard
// (redirection is switched per thread), initialises COM for the shell, and starts the file with
// ShellExecuteExA: verb "open" first, then no verb; the exit code is -1 when both fail. When
// waiting, it dispatches its own pending messages and waits for the process in steps of one
// second until it ends; the exit code is then GetExitCodeProcess's. Without waiting the code is
// read at once (259, STILL_ACTIVE, while the program runs). A file the shell opened without a
// process of its own (DDE to a running program) is not waited for and gives 0. It has no
// cancel: a cancel request does not stop the program.
class TRunApp : public LongOperationWorker {
  public:
    TRunApp(ProgressState& progress, ProgramStart start, GuardMaker guard);

    // After the operation: the exit code.
    std::int32_t ExitCode() const { return exit_code_; }
    // After the operation: the started program's process handle, handed over (empty when the
    // shell gave none or nothing started). Kept until then, so that a caller can wait for a
    // program that was not waited for.
    FileHandle TakeProcess() { return std::move(process_); }

  protected:
    void Run() override;

  private:
    const ProgramStart start_;
    const GuardMaker guard_;
    std::int32_t exit_code_ = -1;
    FileHandle process_;
};
