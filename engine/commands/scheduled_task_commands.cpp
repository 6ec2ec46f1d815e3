/*
 * Runs Schedule Task and Delete Scheduled Task against the run's ScheduledTasks. Both first pass
 * the translated name through TaskNameRefusal and stop with a diagnostic line when it is refused.
 * Schedule Task then plans one trigger from three flags, the day and time texts and the current
 * time. Only when that plan exists does it build the full ScheduledTaskRequest and hand it over.
 */
#include "scheduled_task_commands.h"

#include <optional>
#include <string>

#include "command_parameters.h"
#include "scheduled_tasks.h"

namespace {

constexpr BranchOutcome kContinue = BranchOutcome::kContinue;

std::string Text(RunContext& run, const Statement& statement, int number) {
    return run.store.PathNormalise(Parameter(run, statement, number));
}

// A flag of these commands is set only by the exact text "TRUE".
bool Flag(RunContext& run, const Statement& statement, int number) {
    // The comparison is exact and follows path-normalisation, so "true" or "1" count as false.
    return Text(run, statement, number) == "TRUE";
}

// The task name (translatable), or nothing when it cannot name a work item.
std::optional<std::string> TaskName(RunContext& run, const Statement& statement) {
    // The name is translated under the statement's Id as parameter 1 before the check, so the
    // check sees the text that is actually used.
    const std::string name = Translated(run, Text(run, statement, 1), statement.Id, 1);
    if (const std::optional<std::string> refusal = TaskNameRefusal(name)) {
        run.tasks.Log(statement.Command + " refused: " + *refusal);
        return std::nullopt;
    }
    return name;
}

BranchOutcome ScheduleTask(RunContext& run, const Statement& statement) {
    // Only Schedule Task holds the redirection guard; Delete Scheduled Task runs without it.
    const auto guard = run.platform.GuardRedirection(run.session.platform_mode);
    const std::optional<std::string> name = TaskName(run, statement);
    if (!name) return kContinue;
    const std::string day_text = Text(run, statement, 6);
    const std::string time_text = Text(run, statement, 7);
    TriggerChoice choice;
    choice.at_system_start = Flag(run, statement, 3);
    choice.at_logon = Flag(run, statement, 4);
    choice.weekly = Flag(run, statement, 5);
    choice.day_text = day_text;
    choice.time_text = time_text;
    // The current time is fetched even when a time text is given; PlanTrigger uses it when the
    // time text is none.
    choice.now = run.tasks.CurrentTime();
    const std::optional<TriggerPlan> trigger = PlanTrigger(choice);
    // No plan means a weekly day text that names no day. The task is then not touched at all,
    // neither its program nor its account.
    if (!trigger) {
        run.tasks.Log("Schedule Task of \"" + *name + "\" left the task as it is: the day \"" +
                             day_text + "\" of its weekly trigger names no day");
        return kContinue;
    }
    ScheduledTaskRequest request;
    request.name = *name;
    request.computer = Text(run, statement, 2);
    request.application = Text(run, statement, 10);
    request.working_folder = Text(run, statement, 11);
    request.parameters = Text(run, statement, 12);
    // Parameter 9 (interactive) is passed first and parameter 8 (internet connection) second.
    request.flags = ScheduledTaskFlags(Flag(run, statement, 9), Flag(run, statement, 8));
    request.trigger = *trigger;
    request.account_user = Text(run, statement, 13);
    request.account_password = Text(run, statement, 14);
    run.tasks.Schedule(request);
    return kContinue;
}

BranchOutcome DeleteScheduledTask(RunContext& run, const Statement& statement) {
    const std::optional<std::string> name = TaskName(run, statement);
    // A refused name deletes nothing. Parameter 2 is the computer, and empty means this one.
    if (name) run.tasks.Delete(*name, Text(run, statement, 2));
    return kContinue;
}

}  // namespace

std::vector<NamedBranch> ScheduledTaskCommandBranches() {
    return {
        {"Schedule Task", ScheduleTask},
        {"Delete Scheduled Task", DeleteScheduledTask},
    };
}
