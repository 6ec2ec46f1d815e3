#pragma once

#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The rules of the scheduled-task commands that need no system: the work item's file name, the
// task flags, the start time, and the one trigger that "Schedule Task" writes.

// The work item's file name: ".job" appended unless the name already ends in ".job".
std::string TaskFileName(std::string_view name);

// Why a task name cannot be used, or nothing when it can. The name becomes a file in the
// scheduler's folder, so an empty name, one with a folder separator ("\" or "/") or with ".."
// would make or delete a file elsewhere, and a work-item file name longer than a file name may
// be (255 characters) is refused too (Wine's scheduler overruns a buffer with one).
std::optional<std::string> TaskNameRefusal(std::string_view name);

// The TASK_FLAG bits of the twelve flag members, member by member.
inline constexpr std::uint32_t kTaskFlagOfMember[12] = {
    0x1,     // interactive
    0x2,     // delete when done
    0x4,     // disabled
    0x200,   // hidden
    0x2000,  // run only if logged on
    0x10,    // start only if idle
    0x1000,  // system required
    0x20,    // kill on idle end
    0x800,   // restart on idle resume
    0x40,    // don't start if on batteries
    0x80,    // kill if going on batteries
    0x400,   // run if connected to the internet
};
inline constexpr std::uint32_t kTaskFlagInteractive = 0x1;
inline constexpr std::uint32_t kTaskFlagRunOnlyIfLoggedOn = 0x2000;
inline constexpr std::uint32_t kTaskFlagRunIfConnectedToInternet = 0x400;

using TaskFlagSet = std::bitset<12>;
std::uint32_t TaskFlagWord(const TaskFlagSet& members);
TaskFlagSet TaskFlagMembers(std::uint32_t word);  // bits outside the twelve are dropped
// The members of a newly created work item: don't start on batteries, kill on batteries.
TaskFlagSet NewWorkItemFlags();

// The flags "Schedule Task" leaves: run only if logged on, plus interactive and run if
// connected to the internet when asked.
std::uint32_t ScheduledTaskFlags(bool interactive, bool internet);

struct ClockTime {
    int hour = 0;
    int minute = 0;
};

// A time as the US-English settings write it: "H", "H:MM" or "H:MM:SS", 0 to 23 hours, or 1 to
// 12 followed by "AM" or "PM" (with or without a blank, any letter case). Nothing for anything
// else.
std::optional<ClockTime> ParseUsEnglishTime(std::string_view text);

// TASK_TRIGGER_TYPE values and the day bits of a weekly trigger.
enum class TriggerType : std::uint16_t {
    kOnce = 0,
    kDaily = 1,
    kWeekly = 2,
    kAtSystemStart = 6,
    kAtLogon = 7,
};
inline constexpr std::uint16_t kTaskSunday = 0x1;
inline constexpr std::uint16_t kTaskMonday = 0x2;
inline constexpr std::uint16_t kTaskTuesday = 0x4;
inline constexpr std::uint16_t kTaskWednesday = 0x8;
inline constexpr std::uint16_t kTaskThursday = 0x10;
inline constexpr std::uint16_t kTaskFriday = 0x20;
inline constexpr std::uint16_t kTaskSaturday = 0x40;

// The one trigger of a scheduled task. Fields that the plan does not set stay 0, as in the
// zero-filled record; the begin date is the day it is written.
struct TriggerPlan {
    TriggerType type = TriggerType::kOnce;
    ClockTime start;
    std::uint16_t days_interval = 0;     // daily
    std::uint16_t weeks_interval = 0;    // weekly
    std::uint16_t days_of_the_week = 0;  // weekly
};

struct TriggerChoice {
    bool at_system_start = false;
    bool at_logon = false;
    bool weekly = false;
    std::string_view day_text;
    std::string_view time_text;
    ClockTime now;  // the start time when the time text is not a time
};

// The trigger of the choice: weekly (or daily for "every day") at the time of the time text;
// then at logon, then at system start, the later one winning. Nothing for a weekly trigger
// whose day text names no day: it would never run.
std::optional<TriggerPlan> PlanTrigger(const TriggerChoice& choice);
