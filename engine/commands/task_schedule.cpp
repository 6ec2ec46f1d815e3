/*
 * Turns the scheduled-task command inputs into the values the scheduler takes: work-item file
 * names and their checks, flag words built from or split into the twelve member flags, a parsed
 * start time and a single trigger. No function here keeps state; PlanTrigger relies on
 * ParseUsEnglishTime and on the helpers in the unnamed namespace for times and day names.
 */
#include "task_schedule.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr std::string_view kJob = ".job";
constexpr std::size_t kLongestFileName = 255;

char Lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// Only `text` is lowered, so `lower_word` must already be lower case; "Monday" passed as the word
// would never match.
bool ContainsIgnoringCase(std::string_view text, std::string_view lower_word) {
    const auto found = std::search(text.begin(), text.end(), lower_word.begin(), lower_word.end(),
                                   [](char a, char b) { return Lower(a) == b; });
    return found != text.end();
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// One or two digits at `at`, advancing it; nothing when there is no digit.
std::optional<int> ReadNumber(std::string_view text, std::size_t& at) {
    // At most two digits are taken, so "123" stops after "12" and the caller sees the "3" as
    // leftover text.
    const std::size_t start = at;
    while (at < text.size() && at - start < 2 && IsDigit(text[at])) ++at;
    if (at == start) return std::nullopt;
    int value = 0;
    for (std::size_t i = start; i < at; ++i) value = value * 10 + (text[i] - '0');
    return value;
}

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

struct DayName {
    std::string_view name;
    std::uint16_t bit;
};
// Searched in this order; the first name found wins.
constexpr DayName kDayNames[] = {
    {"monday", kTaskMonday},     {"tuesday", kTaskTuesday},   {"wednesday", kTaskWednesday},
    {"thursday", kTaskThursday}, {"friday", kTaskFriday},     {"saturday", kTaskSaturday},
    {"sunday", kTaskSunday},
};

}  // namespace

std::string TaskFileName(std::string_view name) {
    std::string file(name);
    // The comparison is case-sensitive: "backup.JOB" becomes "backup.JOB.job".
    if (!name.ends_with(kJob)) file += kJob;
    return file;
}

std::optional<std::string> TaskNameRefusal(std::string_view name) {
    if (name.empty()) return "the task name is empty";
    if (name.find_first_of("\\/") != std::string_view::npos) {
        return "the task name \"" + std::string(name) + "\" contains a folder separator";
    }
    if (name.find("..") != std::string_view::npos) {
        return "the task name \"" + std::string(name) + "\" contains \"..\"";
    }
    // Measured on the file name, so a 251-character name plus ".job" is 255 and passes while 252
    // is refused; the message counts the name without the suffix.
    if (TaskFileName(name).size() > kLongestFileName) {
        return "the task name of " + std::to_string(name.size()) + " characters is too long";
    }
    return std::nullopt;
}

std::uint32_t TaskFlagWord(const TaskFlagSet& members) {
    std::uint32_t word = 0;
    for (std::size_t member = 0; member < members.size(); ++member) {
        if (members[member]) word |= kTaskFlagOfMember[member];
    }
    return word;
}

TaskFlagSet TaskFlagMembers(std::uint32_t word) {
    TaskFlagSet members;
    for (std::size_t member = 0; member < members.size(); ++member) {
        members[member] = (word & kTaskFlagOfMember[member]) != 0;
    }
    return members;
}

TaskFlagSet NewWorkItemFlags() {
    TaskFlagSet members;
    // Indexes 9 and 10 are the 0x40 and 0x80 entries of kTaskFlagOfMember.
    members[9] = true;
    members[10] = true;
    return members;
}

std::uint32_t ScheduledTaskFlags(bool interactive, bool internet) {
    std::uint32_t flags = kTaskFlagRunOnlyIfLoggedOn;
    if (interactive) flags |= kTaskFlagInteractive;
    if (internet) flags |= kTaskFlagRunIfConnectedToInternet;
    return flags;
}

std::optional<ClockTime> ParseUsEnglishTime(std::string_view text) {
    text = Trimmed(text);
    std::size_t at = 0;
    const std::optional<int> hour = ReadNumber(text, at);
    if (!hour) return std::nullopt;
    int minute = 0;
    // Up to two ":NN" parts are read, each exactly two digits and at most 59; the second (seconds)
    // is checked but dropped. For "7:30:15 pm" the minute is 30 and the rest is "pm".
    for (int part = 0; part < 2 && at < text.size() && text[at] == ':'; ++part) {
        ++at;
        const std::size_t start = at;
        const std::optional<int> value = ReadNumber(text, at);
        if (!value || at - start != 2 || *value > 59) return std::nullopt;
        if (part == 0) minute = *value;
    }
    const std::string_view rest = Trimmed(text.substr(at));
    if (rest.empty()) {
        if (*hour > 23) return std::nullopt;
        return ClockTime{*hour, minute};
    }
    // The suffix is whatever two characters are left after trimming, so "7pm" and "7 PM" both
    // pass; hour 0 or 13 with a suffix is refused.
    if (rest.size() != 2 || Lower(rest[1]) != 'm' || *hour < 1 || *hour > 12) return std::nullopt;
    const char half = Lower(rest[0]);
    if (half != 'a' && half != 'p') return std::nullopt;
    // 12 AM gives hour 0 and 12 PM gives 12; "7:30 pm" gives 7 + 12, that is 19:30.
    const int base = *hour == 12 ? 0 : *hour;
    return ClockTime{half == 'p' ? base + 12 : base, minute};
}

std::optional<TriggerPlan> PlanTrigger(const TriggerChoice& choice) {
    TriggerPlan plan;
    if (choice.weekly) {
        plan.type = TriggerType::kWeekly;
        // A time text that does not parse falls back to the current time rather than failing the
        // plan.
        plan.start = ParseUsEnglishTime(choice.time_text).value_or(choice.now);
        plan.weeks_interval = 1;
        // The first name in kDayNames order wins, not the first in the text: "Sunday, Monday"
        // gives Monday only.
        for (const DayName& day : kDayNames) {
            if (ContainsIgnoringCase(choice.day_text, day.name)) {
                plan.days_of_the_week = day.bit;
                break;
            }
        }
        if (plan.days_of_the_week == 0 && ContainsIgnoringCase(choice.day_text, "every day")) {
            plan.type = TriggerType::kDaily;
            plan.days_interval = 1;
        }
    }
    // These come after the weekly choice, so logon or system start replaces it and system start
    // wins over logon; with none of the three chosen the plan stays kOnce at 0:00.
    if (choice.at_logon) plan.type = TriggerType::kAtLogon;
    if (choice.at_system_start) plan.type = TriggerType::kAtSystemStart;
    if (plan.type == TriggerType::kWeekly && plan.days_of_the_week == 0) return std::nullopt;
    return plan;
}
