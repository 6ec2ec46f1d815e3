#pragma once

#include <string>

namespace qortest {

// The command line after `count` arguments (the first is our own program name), exactly as we
// received it: blanks and tabs separate arguments except inside double quotes.
const char* SkipArguments(const char* line, int count);

// The first argument of the line, without its quotes.
std::string FirstArgument(const char* line);

}  // namespace qortest
