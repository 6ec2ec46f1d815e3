#pragma once

#include <vector>

#include "command_branches.h"

// The scheduled-task commands. Every text is path-normalised; the task name (parameter 1) is
// translatable. A name that would name a file outside the scheduler's folder (empty, with "\",
// "/" or "..") makes the statement do nothing, with a diagnostic line.
//
// Schedule Task | name | computer | at system start | at logon | weekly | day text | start time
//   | only with an internet connection | interactive | program | working folder | parameters
//   | account user | account password:
// the four flags count only when they are exactly "TRUE". Under the redirection guard, the
// work item is opened or made, given the program, folder and parameters, the flags "run only if
// logged on" plus "interactive" and "run if connected to the internet" as asked, one trigger
// instead of all it had (task_schedule.h: PlanTrigger, the time read as US-English, the current
// time when it is none) and the account. A weekly trigger whose day text names no day would
// never run: the statement then leaves the task as it is, with a diagnostic line.
//
// Delete Scheduled Task | name | computer: deletes the work item; a missing one is no failure
// the script sees.
std::vector<NamedBranch> ScheduledTaskCommandBranches();
