// Schedule Task and Delete Scheduled Task through the real runner on compiled listings, over the
// fixture's Task Scheduler in memory: what reaches the scheduler, the flags that count only as
// "TRUE", and the names and weekly triggers that are refused.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "runner_fixture.h"

namespace {

using runnertest::RunFixture;
using runnertest::ScriptErrors;

TEST(ScheduledTaskCommands, ScheduleTaskHandsEveryParameterOn) {
    RunFixture f;
    // The parameters in order: name, computer, three flags, day, time, two flags, application,
    // folder, parameters, user, password. Set Variable leaves single backslashes in APP, as the
    // expected application and folder show.
    ASSERT_TRUE(f.Run(
        "Set Variable | APP | C:\\\\Apps\\\\Demo\n"
        "Schedule Task | Nightly |  | FALSE | FALSE | TRUE | on Sunday | 9:30 PM | TRUE | "
        "TRUE | $APP$\\\\demo.exe | $APP$ | /quiet | builder | secret\n"
        "Set Variable | AFTER | ran\n"));
    EXPECT_EQ(ScriptErrors(f), std::vector<std::string>{});
    EXPECT_EQ(f.Value("AFTER"), "ran");
    ASSERT_EQ(f.tasks.scheduled.size(), 1u);
    const ScheduledTaskRequest& request = f.tasks.scheduled[0];
    EXPECT_EQ(request.name, "Nightly");
    EXPECT_EQ(request.computer, "");
    EXPECT_EQ(request.application, "C:\\Apps\\Demo\\demo.exe");
    EXPECT_EQ(request.working_folder, "C:\\Apps\\Demo");
    EXPECT_EQ(request.parameters, "/quiet");
    // The flag word is compared as a whole, so any change to how a TRUE maps to a bit shows here.
    EXPECT_EQ(request.flags, 0x2401u);
    EXPECT_EQ(request.trigger.type, TriggerType::kWeekly);
    EXPECT_EQ(request.trigger.days_of_the_week, kTaskSunday);
    EXPECT_EQ(request.trigger.start.hour, 21);
    EXPECT_EQ(request.trigger.start.minute, 30);
    EXPECT_EQ(request.account_user, "builder");
    EXPECT_EQ(request.account_password, "secret");
    // An empty log means the command refused nothing.
    EXPECT_TRUE(f.tasks.log.empty());
}

TEST(ScheduledTaskCommands, OnlyTheExactTextTrueSetsAFlag) {
    RunFixture f;
    // Every flag, including the one that turns on the weekly trigger, is lowercase "true" here.
    ASSERT_TRUE(f.Run("Schedule Task | T |  | true | true | true | sunday | 9:30 | true | true | "
                      "x.exe |  |  |  | \n"));
    ASSERT_EQ(f.tasks.scheduled.size(), 1u);
    const ScheduledTaskRequest& request = f.tasks.scheduled[0];
    // None of the lowercase flags adds a bit, so only the bit that is present regardless remains.
    EXPECT_EQ(request.flags, 0x2000u);
    // With the weekly flag not set, the day is ignored, the trigger is kOnce and its start is
    // 0:00, although 9:30 is given.
    EXPECT_EQ(request.trigger.type, TriggerType::kOnce);
    EXPECT_EQ(request.trigger.start.hour, 0);
    EXPECT_EQ(request.trigger.start.minute, 0);
}

// The cases: names with "..\\" or "/", an empty name, a weekly trigger with an unknown day, and a
// delete with a climbing name. Each is refused without a script error. The script goes on, nothing
// reaches the scheduler, and exactly one log entry says why.
TEST(ScheduledTaskCommands, RefusedNamesAndDaylessWeeksDoNothingButSaySo) {
    const char* statements[] = {
        "Schedule Task | ..\\evil |  | FALSE | FALSE | FALSE |  |  |  |  | x.exe |  |  |  | ",
        "Schedule Task | a/b |  | FALSE | FALSE | FALSE |  |  |  |  | x.exe |  |  |  | ",
        "Schedule Task |  |  | FALSE | FALSE | FALSE |  |  |  |  | x.exe |  |  |  | ",
        "Schedule Task | T |  | FALSE | FALSE | TRUE | someday | 9:30 |  |  | x.exe |  |  |  | ",
        "Delete Scheduled Task | ..\\..\\evil | ",
    };
    for (const char* statement : statements) {
        // A fresh fixture per statement, so each single log entry belongs to its own statement.
        RunFixture f;
        ASSERT_TRUE(f.Run(std::string(statement) + "\nSet Variable | AFTER | ran\n")) << statement;
        EXPECT_EQ(ScriptErrors(f), std::vector<std::string>{}) << statement;
        EXPECT_EQ(f.Value("AFTER"), "ran") << statement;
        EXPECT_TRUE(f.tasks.scheduled.empty()) << statement;
        EXPECT_TRUE(f.tasks.deleted.empty()) << statement;
        EXPECT_EQ(f.tasks.log.size(), 1u) << statement;
    }
}

TEST(ScheduledTaskCommands, DeleteScheduledTaskNamesTheItemAndComputer) {
    RunFixture f;
    ASSERT_TRUE(f.Run("Set Variable | SERVER | \\\\build01\n"
                      "Delete Scheduled Task | Nightly.job | $SERVER$\n"));
    // The item name keeps its ".job" and is handed on unchanged.
    EXPECT_EQ(f.tasks.deleted,
              (std::vector<std::pair<std::string, std::string>>{{"Nightly.job", "\\\\build01"}}));
}

}  // namespace
