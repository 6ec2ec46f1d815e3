#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "task_schedule.h"

// What "Schedule Task" asks of the Task Scheduler: one work item, made or updated.
struct ScheduledTaskRequest {
    std::string name;      // as the script gave it (".job" is added where the item is named)
    std::string computer;  // empty: this computer
    std::string application;
    std::string working_folder;
    std::string parameters;
    std::uint32_t flags = 0;  // the whole TASK_FLAG word the item ends with
    TriggerPlan trigger;      // replaces every trigger of the item
    std::string account_user;
    std::string account_password;  // empty: none
};

// The Task Scheduler of this or another computer. Both operations end silently on any failure
// (the script goes on); the implementation says what failed in a diagnostic line.
class ScheduledTasks {
  public:
    virtual ~ScheduledTasks() = default;
    virtual void Schedule(const ScheduledTaskRequest& request) = 0;
    virtual void Delete(const std::string& name, const std::string& computer) = 0;
    // The local time of this computer: the start of a trigger whose time text is none.
    virtual ClockTime CurrentTime() = 0;
    // A diagnostic line: something refused or failed that the run goes on without.
    virtual void Log(std::string_view line) = 0;
};
