// The scheduled-task commands' Task Scheduler for real, under Wine: work items made, updated,
// read back through a second connection and deleted. No test waits for a task to run. (Wine's
// scheduler service does not stop when asked, so a stopped service is not tested here.)
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "scheduled_tasks_windows.h"
#include "setup_fixture.h"
#include "task_scheduler.h"

namespace {

// The Task Scheduler that keeps its diagnostic lines for the test.
class RecordingTasks : public WindowsScheduledTasks {
  public:
    RecordingTasks() : WindowsScheduledTasks(true) {}
    // Log is overridden to collect the diagnostic lines, so tests can require none or count the
    // refusals.
    void Log(std::string_view line) override { log.emplace_back(line); }
    std::vector<std::string> log;
};

// Work items are checked as files named <Windows folder>\Tasks\<name>.job. The name is passed
// without ".job".
std::string JobFile(const std::string& name) {
    char windows[MAX_PATH] = {};
    GetWindowsDirectoryA(windows, MAX_PATH);
    return std::string(windows) + "\\Tasks\\" + name + ".job";
}

bool FileExists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The request carries flags 0x2401 and a weekly Sunday 21:30 trigger. The plan can be dereferenced
// because a named day always yields one, as the pure tests show.
ScheduledTaskRequest NightlyRequest(const std::string& name) {
    ScheduledTaskRequest request;
    request.name = name;
    request.application = "C:\\Apps\\Demo\\demo.exe";
    request.working_folder = "C:\\Apps\\Demo";
    request.parameters = "/quiet /nightly";
    request.flags = ScheduledTaskFlags(true, true);
    request.trigger = *PlanTrigger({false, false, true, "Sunday", "9:30 PM", {}});
    return request;
}

class TaskSchedulerTest : public ::testing::Test {
  protected:
    // A fresh connection deletes the test's item after every test, so a failure leaves no item
    // behind for the next one.
    void TearDown() override {
        TTaskScheduler scheduler("", true);
        scheduler.Delete(name_);
    }
    const std::string name_ = "QorTest Nightly";
};

// The item is read back through a second TTaskScheduler, so the test checks what was stored, not
// what the writing object holds.
TEST_F(TaskSchedulerTest, ScheduleTaskWritesAWorkItemThatReadsBack) {
    RecordingTasks tasks;
    tasks.Schedule(NightlyRequest(name_));
    EXPECT_EQ(tasks.log, std::vector<std::string>{});
    EXPECT_TRUE(FileExists(JobFile(name_))) << JobFile(name_);

    TTaskScheduler scheduler("", true);
    const std::unique_ptr<TTaskItem> item = scheduler.Open(name_);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->ApplicationName(), "C:\\Apps\\Demo\\demo.exe");
    EXPECT_EQ(item->Parameters(), "/quiet /nightly");
    EXPECT_EQ(item->WorkingDirectory(), "C:\\Apps\\Demo");
    EXPECT_EQ(TaskFlagWord(item->Flags()), 0x2401u);
    TTriggers triggers = item->Triggers();
    ASSERT_EQ(triggers.Count(), 1);
    const TASK_TRIGGER record = triggers.Read(0).record;
    EXPECT_EQ(record.TriggerType, TASK_TIME_TRIGGER_WEEKLY);
    EXPECT_EQ(record.wStartHour, 21);
    EXPECT_EQ(record.wStartMinute, 30);
    EXPECT_EQ(record.Type.Weekly.WeeksInterval, 1);
    EXPECT_EQ(record.Type.Weekly.rgfDaysOfTheWeek, TASK_SUNDAY);
    SYSTEMTIME today{};
    GetLocalTime(&today);
    EXPECT_EQ(record.wBeginYear, today.wYear);
    EXPECT_EQ(record.wBeginMonth, today.wMonth);
    EXPECT_EQ(record.wBeginDay, today.wDay);
    // Only one trigger exists, so index 1 throws TaskSchedulerError.
    EXPECT_THROW(triggers.Read(1), TaskSchedulerError);
}

TEST_F(TaskSchedulerTest, AnExistingTaskKeepsNoTriggerOrFlagOfItsOwn) {
    {
        TTaskScheduler scheduler("", true);
        std::unique_ptr<TTaskItem> item = scheduler.Create(name_);
        item->SetApplicationName("C:\\old.exe");
        item->SetFlags(TaskFlagMembers(0x4 | 0x200 | 0x10));
        TTriggers triggers = item->Triggers();
        SYSTEMTIME today{};
        GetLocalTime(&today);
        for (int hour = 1; hour <= 3; ++hour) {
            TTrigger trigger;
            // Arguments: daily type, start at {hour, 0}, a day interval of 1 and zero week
            // interval and days.
            trigger.Plan({TriggerType::kDaily, {hour, 0}, 1, 0, 0}, today);
            triggers.Add(trigger);
        }
        ASSERT_EQ(triggers.Count(), 3);
        item->Save();
        // Creating a name that already exists throws.
        EXPECT_THROW(scheduler.Create(name_), TaskSchedulerError);
    }
    RecordingTasks tasks;
    ScheduledTaskRequest request = NightlyRequest(name_);
    // All three choices are set. The stored single trigger must be at system start, and the old
    // triggers and flags must all be replaced.
    request.trigger = *PlanTrigger({true, true, true, "sunday", "9:30", {}});
    tasks.Schedule(request);
    EXPECT_EQ(tasks.log, std::vector<std::string>{});

    TTaskScheduler scheduler("", true);
    const std::unique_ptr<TTaskItem> item = scheduler.Open(name_);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->ApplicationName(), "C:\\Apps\\Demo\\demo.exe");
    EXPECT_EQ(TaskFlagWord(item->Flags()), 0x2401u);
    TTriggers triggers = item->Triggers();
    ASSERT_EQ(triggers.Count(), 1);
    EXPECT_EQ(triggers.Read(0).record.TriggerType, TASK_EVENT_TRIGGER_AT_SYSTEMSTART);
}

TEST_F(TaskSchedulerTest, DeleteTakesTheNameWithAndWithoutJob) {
    // Each pass schedules the item anew, then deletes it by the bare name in one pass and by the
    // ".job" name in the other.
    for (const std::string& deleted : {name_, name_ + ".job"}) {
        RecordingTasks tasks;
        tasks.Schedule(NightlyRequest(name_));
        ASSERT_TRUE(FileExists(JobFile(name_))) << deleted;
        tasks.Delete(deleted, "");
        EXPECT_EQ(tasks.log, std::vector<std::string>{}) << deleted;
        EXPECT_FALSE(FileExists(JobFile(name_))) << deleted;
        EXPECT_FALSE(TTaskScheduler("", true).Open(name_)) << deleted;
    }
    // Once the item is gone, deleting it again writes one log line and throws nothing.
    RecordingTasks tasks;
    tasks.Delete(name_, "");
    ASSERT_EQ(tasks.log.size(), 1u) << "a missing task is said, not raised";
}

// Wine's scheduler overruns a buffer with a work-item file name of 259 characters: a name is
// refused before it reaches the scheduler.
TEST(TaskSchedulerBadInput, ANameLongerThanAFileNameIsRefused) {
    // 300 characters exceed the 251-character limit, so Schedule and Delete each log one refusal.
    // The raw scheduler, opened with the same name, throws.
    const std::string name(300, 'q');
    RecordingTasks tasks;
    tasks.Schedule(NightlyRequest(name));
    tasks.Delete(name, "");
    EXPECT_EQ(tasks.log.size(), 2u);
    EXPECT_THROW(TTaskScheduler("", true).Open(name), TaskSchedulerError);
}

// A setup program schedules "Nightly" and a second deletes it; this test, another process,
// reads the work item between the two. A hostile name in the same script writes nothing.
TEST(TaskSchedulerSetup, ASetupSchedulesAndASecondDeletes) {
    // Clears any "Nightly" left by an earlier run so that the file checks below start from
    // nothing.
    TTaskScheduler("", true).Delete("Nightly");
    // The first statement's name "..\evil" is refused without ending the setup. The second
    // schedules a weekly Sunday 9:30 PM task.
    const std::string scheduling = setuptest::MakeSetup("scheduling", setuptest::Listing(R"(
@title Scheduling
Schedule Task | ..\evil |  | FALSE | FALSE | FALSE |  |  |  |  | C:\evil.exe |  |  |  |
Schedule Task | Nightly |  | FALSE | FALSE | TRUE | Sunday | 9:30 PM | FALSE | TRUE | C:\Apps\Demo\demo.exe | C:\Apps\Demo | /nightly |  |
)"));
    ASSERT_EQ(setuptest::RunSetup(scheduling, "/s", setuptest::FolderOf(scheduling) + "temp\\"),
              0);
    EXPECT_TRUE(FileExists(JobFile("Nightly")));
    EXPECT_FALSE(FileExists(JobFile("..\\evil")));
    {
        TTaskScheduler scheduler("", true);
        const std::unique_ptr<TTaskItem> item = scheduler.Open("Nightly");
        ASSERT_TRUE(item);
        EXPECT_EQ(item->ApplicationName(), "C:\\Apps\\Demo\\demo.exe");
        EXPECT_EQ(item->Parameters(), "/nightly");
        // 0x2001 comes from the script's choices, not from NightlyRequest's 0x2401.
        EXPECT_EQ(TaskFlagWord(item->Flags()), 0x2001u);
        TTriggers triggers = item->Triggers();
        ASSERT_EQ(triggers.Count(), 1);
        const TASK_TRIGGER record = triggers.Read(0).record;
        EXPECT_EQ(record.TriggerType, TASK_TIME_TRIGGER_WEEKLY);
        EXPECT_EQ(record.Type.Weekly.rgfDaysOfTheWeek, TASK_SUNDAY);
        EXPECT_EQ(record.wStartHour, 21);
        EXPECT_EQ(record.wStartMinute, 30);
    }

    // The deleting script names the task with ".job", and the bare-named file must still
    // disappear.
    const std::string deleting = setuptest::MakeSetup("deleting", setuptest::Listing(R"(
@title Deleting
Delete Scheduled Task | Nightly.job |
)"));
    ASSERT_EQ(setuptest::RunSetup(deleting, "/s", setuptest::FolderOf(deleting) + "temp\\"), 0);
    EXPECT_FALSE(FileExists(JobFile("Nightly")));
}

}  // namespace
