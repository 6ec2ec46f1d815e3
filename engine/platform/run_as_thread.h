#pragma once

#include <cstdint>

#include "long_operation.h"
#include "runner_platform.h"
#include "user_logon.h"

// TRunAs: the worker of Run Program As. On its own thread it takes the redirection guard and
// starts "program" arguments (run_as_rules.h) with the show command of the show-mode index and
// the environment block of the environment lines (none: the engine's environment is inherited).
//
// Without a user name: CreateProcessA with CREATE_NEW_CONSOLE; failure -11. With one (on an
// NT-based system, else -1): the logon (failures -2 to -5), access for the logon to the
// process's window station and the thread's desktop (named by GetUserObjectInformationA,
// "WinSta0" and "Default" when a name cannot be read; failures -6 and -7), then
// CreateProcessAsUserA with CREATE_NEW_CONSOLE | CREATE_NEW_PROCESS_GROUP, the desktop
// "station\desktop" and the title domain + user (failures -8 to -10), all through the
// UserLogon seam. The access entries are removed again once a waited-for program has ended, or
// when no program was started. The exit code as in program_wait.h. It has no cancel.
class TRunAs : public LongOperationWorker {
  public:
    TRunAs(ProgressState& progress, RunAsRequest request, GuardMaker guard, UserLogon& logon);

    // After the operation: the exit code or the negative code of the failure.
    std::int32_t ExitCode() const { return exit_code_; }

  protected:
    void Run() override;

  private:
    std::int32_t StartAndWait();
    std::int32_t StartAsUser(STARTUPINFOA& startup, std::string& command_line, void* environment);
    std::int32_t Finish(PROCESS_INFORMATION& process);

    const RunAsRequest request_;
    const GuardMaker guard_;
    UserLogon& logon_;
    std::int32_t exit_code_ = -1;
};
