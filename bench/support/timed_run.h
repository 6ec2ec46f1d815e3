#pragma once

#include <map>
#include <string>
#include <vector>

// A run of a script listing by the real runner with the engine's Windows operations, as the
// runner benchmarks time it: silent, without plug-ins or dialogs, the support folder given (its
// installer package is written there empty). Only RunScript is timed, not the compilation.
struct TimedRun {
    bool loaded = false;  // false: the listing did not compile into a loadable script
    double seconds = 0;
    std::string language;                       // the language selected in the run
    std::map<std::string, std::string> values;  // the variables asked for, after the run
};

TimedRun RunTimed(const std::string& listing, const std::string& support,
                  const std::vector<std::string>& variables = {});
