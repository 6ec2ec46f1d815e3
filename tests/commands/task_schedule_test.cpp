// The scheduled-task rules that need no system: the trigger a Schedule Task statement writes,
// the time it reads, the work item's file name, the names refused and the flag members.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "task_schedule.h"

namespace {

// One row of PlanTrigger's table: the three choices and the day and time texts that go in, then
// the expected trigger type, start hour and minute, day interval, week interval and day-of-week
// mask.
struct TriggerCase {
    const char* name;
    bool at_system_start, at_logon, weekly;
    const char* day;
    const char* time;
    TriggerType type;
    int hour, minute;
    int days_interval, weeks_interval, days;
};

// The rows pin down the order of choice. System start beats logon, and logon beats weekly. With
// none of the three set, the trigger is once at midnight. A recognised day name beats "every day",
// and several names give a single day whatever order the text lists them in. A weekly request with
// logon but no day keeps its 9:30 time and a week interval of 1, but gets an empty day mask.
TEST(TaskSchedule, PlanTriggerChoosesTypeDayAndTime) {
    const TriggerCase cases[] = {
        {"every day in capitals", false, false, true, "EVERY DAY", "8:00 AM",
         TriggerType::kDaily, 8, 0, 1, 1, 0},
        {"the fixed order wins over the text's order", false, false, true, "Sunday or Friday",
         "9:30 PM", TriggerType::kWeekly, 21, 30, 0, 1, kTaskFriday},
        {"a day name beats every day", false, false, true, "every day but monday", "7:05",
         TriggerType::kWeekly, 7, 5, 0, 1, kTaskMonday},
        {"an invalid time is now", false, false, true, "sunday", "25:99", TriggerType::kWeekly,
         13, 45, 0, 1, kTaskSunday},
        {"system start wins over logon and weekly", true, true, true, "sunday", "9:30",
         TriggerType::kAtSystemStart, 9, 30, 0, 1, kTaskSunday},
        {"logon", false, true, false, "", "", TriggerType::kAtLogon, 0, 0, 0, 0, 0},
        {"nothing: once at midnight", false, false, false, "sunday", "9:30", TriggerType::kOnce,
         0, 0, 0, 0, 0},
        {"weekly without a day but at logon", false, true, true, "someday", "9:30",
         TriggerType::kAtLogon, 9, 30, 0, 1, 0},
    };
    for (const TriggerCase& c : cases) {
        // The last member is the clock time used when the time text does not parse, so the "25:99"
        // row expects 13:45 rather than a refusal.
        TriggerChoice choice{c.at_system_start, c.at_logon, c.weekly, c.day, c.time, {13, 45}};
        const std::optional<TriggerPlan> plan = PlanTrigger(choice);
        ASSERT_TRUE(plan) << c.name;
        EXPECT_EQ(plan->type, c.type) << c.name;
        EXPECT_EQ(plan->start.hour, c.hour) << c.name;
        EXPECT_EQ(plan->start.minute, c.minute) << c.name;
        EXPECT_EQ(plan->days_interval, c.days_interval) << c.name;
        EXPECT_EQ(plan->weeks_interval, c.weeks_interval) << c.name;
        EXPECT_EQ(plan->days_of_the_week, c.days) << c.name;
    }
}

// With weekly chosen and neither system start nor logon, a day text naming no single day gives no
// plan at all. The texts "someday" and "weekdays" count as naming no day.
TEST(TaskSchedule, AWeeklyTriggerWithoutADayIsNone) {
    for (const char* day : {"", "someday", "weekdays"}) {
        EXPECT_FALSE(PlanTrigger({false, false, true, day, "9:30", {}})) << day;
    }
}

// Accepted: "H" or "H:MM", seconds that are dropped, surrounding spaces, and AM or PM in either
// case, with or without a space. 12 AM becomes hour 0 and 12 PM stays 12. Refused: hours above 23,
// "13 PM", "0 AM", one-digit minutes, three-digit hours and unknown suffixes.
TEST(TaskSchedule, UsEnglishTimes) {
    struct Case {
        const char* text;
        std::optional<std::pair<int, int>> time;
    };
    const Case cases[] = {
        {"9:30", std::pair{9, 30}},     {"9:30 PM", std::pair{21, 30}},
        {"12:05 AM", std::pair{0, 5}},  {"12:05 pm", std::pair{12, 5}},
        {"9:30PM", std::pair{21, 30}},  {" 23:59:59 ", std::pair{23, 59}},
        {"8", std::pair{8, 0}},         {"25:99", std::nullopt},
        {"24:00", std::nullopt},        {"13:00 PM", std::nullopt},
        {"0:10 AM", std::nullopt},      {"9:5", std::nullopt},
        {"9:30 XM", std::nullopt},      {"", std::nullopt},
        {"nine", std::nullopt},         {"123:00", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<ClockTime> time = ParseUsEnglishTime(c.text);
        // Presence is asserted first, so *c.time is read only when both sides hold a time.
        ASSERT_EQ(time.has_value(), c.time.has_value()) << c.text;
        if (time) {
            EXPECT_EQ(std::pair(time->hour, time->minute), *c.time) << c.text;
        }
    }
}

// ".job" is added only when the name lacks it.
TEST(TaskSchedule, WorkItemNamesAndRefusals) {
    EXPECT_EQ(TaskFileName("Nightly"), "Nightly.job");
    EXPECT_EQ(TaskFileName("Nightly.job"), "Nightly.job");
    // Refused: empty names, names with a slash, a backslash or "..", and names too long. 252
    // characters plus ".job" make a 256-character file name, while 251 make 255 and pass.
    for (const std::string& name : {std::string(), std::string("..\\evil"), std::string("a/b"),
                                    std::string("a\\b"), std::string("x..y"),
                                    std::string(252, 'q')}) {
        EXPECT_TRUE(TaskNameRefusal(name)) << name;
    }
    EXPECT_FALSE(TaskNameRefusal(std::string(251, 'q'))) << "a file name of 255 characters";
    for (const char* name : {"Nightly", "Nightly.job", "My task 2", "v1.2"}) {
        EXPECT_FALSE(TaskNameRefusal(name)) << name;
    }
}

// Setting every member gives 0x3EF7. 0xFFFFFFFF maps back to the same full set, so bits outside
// 0x3EF7 have no member and are dropped. 0x2401 round-trips unchanged. The two ScheduledTaskFlags
// choices add 0x401 to a base of 0x2000.
TEST(TaskSchedule, FlagMembersMapToTheFlagWord) {
    TaskFlagSet all;
    all.set();
    EXPECT_EQ(TaskFlagWord(all), 0x3EF7u);
    EXPECT_EQ(TaskFlagMembers(0xFFFFFFFFu), all);
    EXPECT_EQ(TaskFlagWord(NewWorkItemFlags()), 0xC0u);
    EXPECT_EQ(TaskFlagWord(TaskFlagMembers(0x2401)), 0x2401u);
    EXPECT_EQ(ScheduledTaskFlags(true, true), 0x2401u);
    EXPECT_EQ(ScheduledTaskFlags(false, false), 0x2000u);
}

}  // namespace
