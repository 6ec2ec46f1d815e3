#pragma once

#include <cstdint>
#include <string>

#include "component_model.h"
#include "runner_platform.h"
#include "translations.h"
#include "variable_store.h"

// The space figures of the component dialog and their text form.

// The unit words of a formatted size: the engine's texts "bytes", "KB" and "MB", which a
// language's message file may replace.
struct SizeUnitWords {
    std::string bytes = "bytes";
    std::string kilobytes = "KB";
    std::string megabytes = "MB";
};

// The unit words of the engine message table as it stands.
SizeUnitWords SizeUnits(const Translations& translations);

// The text form of a byte count V: below 1,048,576 (every negative V too) V "bytes"; below
// 1,073,741,824 V div 1024 "KB"; otherwise V div 1,048,576 "MB". The number is written with ","
// between groups of three digits, "-" in front when negative, then a space and the unit:
// 123456789 gives "120,563 KB", -2048 gives "-2,048 bytes". Every 64-bit value, the most
// negative one included, has its text.
std::string FormattedSize(std::int64_t bytes, const SizeUnitWords& units);

// The free bytes available to the caller on the drive of TARGETDIR: -1 when TARGETDIR is not
// defined or empty, when it names no drive ("C:" or "\\server\share"), or when the system
// cannot tell. A figure beyond the signed 64-bit range is held at its largest value.
std::int64_t SpaceAvailable(const VariableStore& store, RunnerPlatform& platform);

// The space available minus the space required of the model.
std::int64_t SpaceRemaining(const ComponentModel& model, const VariableStore& store,
                            RunnerPlatform& platform);
