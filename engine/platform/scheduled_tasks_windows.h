#pragma once

#include "scheduled_tasks.h"

// The scheduled-task commands' Task Scheduler on Windows (task_scheduler.h). Failures end the
// operation with a diagnostic line naming the call and its HRESULT. `nt_family` chooses how the
// scheduler is made to run; tests can give the 9x answer.
class WindowsScheduledTasks : public ScheduledTasks {
  public:
    explicit WindowsScheduledTasks(bool nt_family);

    void Schedule(const ScheduledTaskRequest& request) override;
    void Delete(const std::string& name, const std::string& computer) override;
    ClockTime CurrentTime() override;
    void Log(std::string_view line) override;

  private:
    bool nt_family_;
};
