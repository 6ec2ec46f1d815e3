#pragma once

#include <windows.h>
#include <mstask.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "handles.h"
#include "task_schedule.h"

// A small component over the Task Scheduler's work-item interface (ITaskScheduler, ITask,
// ITaskTrigger, IPersistFile). Every failure is a TaskSchedulerError naming the call and its
// HRESULT; every interface is released on every path.

static_assert(sizeof(TASK_TRIGGER) == 48, "a trigger record is written with cbTriggerSize 48");

class TaskSchedulerError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// "Call failed (0x80070057)".
TaskSchedulerError CallFailure(const char* call, HRESULT result);

// One trigger of a work item: its TASK_TRIGGER record, zero-filled when new (a one-time
// trigger).
class TTrigger {
  public:
    TTrigger();
    TASK_TRIGGER record;
    // Sets the record from a plan, with the begin date today.
    void Plan(const TriggerPlan& plan, const SYSTEMTIME& today);
};

// The triggers of a work item.
class TTriggers {
  public:
    explicit TTriggers(ITask& task) : task_(task) {}
    int Count() const;
    TTrigger Read(int index) const;  // "Trigger index out of bounds (%d)" outside the list
    void DeleteAll();                // from the last index down to 0
    int Add(const TTrigger& trigger);
    void Write(int index, const TTrigger& trigger);

  private:
    ITask& task_;
};

// One work item (ITask): its application, parameters, working folder, flags, account and
// triggers.
class TTaskItem {
  public:
    TTaskItem(ComOwner<ITask> task, std::string name);
    const std::string& Name() const { return name_; }

    std::string ApplicationName() const;
    void SetApplicationName(const std::string& path);
    std::string Parameters() const;
    void SetParameters(const std::string& parameters);
    std::string WorkingDirectory() const;
    void SetWorkingDirectory(const std::string& folder);
    TaskFlagSet Flags() const;
    void SetFlags(const TaskFlagSet& members);
    // The password is passed as NULL when empty.
    void SetAccountInformation(const std::string& user, const std::string& password);
    TTriggers Triggers() { return TTriggers(*task_); }
    // IPersistFile::Save with no file name, remembering it.
    void Save();

  private:
    ComOwner<ITask> task_;
    std::string name_;
};

// The connection to the Task Scheduler of one computer. Activation makes sure the scheduler
// runs (on the NT family the service "Schedule", started when it is not running; on the 9x
// family its agent window, or mstask.exe started), creates the scheduler object and sets the
// target computer (empty: this computer; a name without two leading backslashes gets them).
class TTaskScheduler {
  public:
    TTaskScheduler(const std::string& computer, bool nt_family);
    ~TTaskScheduler();
    TTaskScheduler(const TTaskScheduler&) = delete;
    TTaskScheduler& operator=(const TTaskScheduler&) = delete;

    std::string TargetComputer() const;
    // The work item of that name, or nothing when there is none.
    std::unique_ptr<TTaskItem> Open(const std::string& name);
    // A new work item; "Task with the name \"%s\" already exists." when there is one.
    std::unique_ptr<TTaskItem> Create(const std::string& name);
    // Deletes the work item; false when there is none.
    bool Delete(const std::string& name);

  private:
    void SetTarget(const std::string& computer);

    bool com_initialised_ = false;
    ComOwner<ITaskScheduler> scheduler_;
};

// Makes sure the scheduler runs; "Task Scheduler service is not running." when it cannot be
// made to.
void EnsureSchedulerRuns(bool nt_family);
