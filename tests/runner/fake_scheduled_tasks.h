#pragma once

// The Task Scheduler in memory: the requests and deletions the commands make, in order, and
// their diagnostic lines.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "scheduled_tasks.h"

namespace runnertest {

class FakeScheduledTasks : public ScheduledTasks {
  public:
    std::vector<ScheduledTaskRequest> scheduled;
    std::vector<std::pair<std::string, std::string>> deleted;  // name, computer
    std::vector<std::string> log;
    ClockTime now{13, 45};  // what CurrentTime answers

    void Schedule(const ScheduledTaskRequest& request) override { scheduled.push_back(request); }
    void Delete(const std::string& name, const std::string& computer) override {
        deleted.emplace_back(name, computer);
    }
    ClockTime CurrentTime() override { return now; }
    void Log(std::string_view line) override { log.emplace_back(line); }
};

}  // namespace runnertest
