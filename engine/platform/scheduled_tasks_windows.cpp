/*
 * Schedules and deletes tasks through TTaskScheduler and turns every std::exception into a
 * diagnostic line, so neither command throws. Schedule opens the named task, or creates it when
 * none exists, then writes its working folder, parameters, program and flags. It replaces all
 * triggers with one planned from today's local date, and on the NT family sets the account before
 * saving.
 */
#include "scheduled_tasks_windows.h"

#include <exception>
#include <memory>

#include "diagnostics.h"
#include "task_scheduler.h"

WindowsScheduledTasks::WindowsScheduledTasks(bool nt_family) : nt_family_(nt_family) {}

void WindowsScheduledTasks::Schedule(const ScheduledTaskRequest& request) {
    try {
        TTaskScheduler scheduler(request.computer, nt_family_);
        std::unique_ptr<TTaskItem> item = scheduler.Open(request.name);
        // A task that already exists is opened and changed in place, so scheduling the same name
        // twice keeps one task.
        if (!item) item = scheduler.Create(request.name);
        item->SetWorkingDirectory(request.working_folder);
        item->SetParameters(request.parameters);
        item->SetApplicationName(request.application);
        item->SetFlags(TaskFlagMembers(request.flags));

        SYSTEMTIME today{};
        GetLocalTime(&today);
        TTrigger trigger;
        trigger.Plan(request.trigger, today);
        TTriggers triggers = item->Triggers();
        // The old triggers are removed first, so the saved task holds only the trigger planned
        // above.
        triggers.DeleteAll();
        triggers.Add(trigger);

        if (nt_family_) {
            item->SetAccountInformation(request.account_user, request.account_password);
        }
        try {
            item->Save();
        } catch (const TaskSchedulerError& failure) {
            Log("Schedule Task of \"" + request.name + "\": " + failure.what());
        }
    } catch (const std::exception& failure) {
        Log("Schedule Task of \"" + request.name + "\": " + failure.what());
    }
}

void WindowsScheduledTasks::Delete(const std::string& name, const std::string& computer) {
    try {
        TTaskScheduler scheduler(computer, nt_family_);
        // Delete answering false means there was no such task; this is logged, not thrown.
        if (!scheduler.Delete(name)) Log("Delete Scheduled Task: no task \"" + name + "\"");
    } catch (const std::exception& failure) {
        Log("Delete Scheduled Task of \"" + name + "\": " + failure.what());
    }
}

ClockTime WindowsScheduledTasks::CurrentTime() {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    // Only hour and minute are returned; seconds and the date are dropped.
    return {now.wHour, now.wMinute};
}

void WindowsScheduledTasks::Log(std::string_view line) {
    LogDiagnostic(line);
}
