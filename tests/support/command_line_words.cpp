/*
 * Splits a raw command line into words: SkipArguments steps over whole words and returns the rest
 * untouched, and FirstArgument copies one word with its quote marks dropped.
 */
#include "command_line_words.h"

namespace qortest {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

const char* SkipBlanks(const char* line) {
    while (IsBlank(*line)) ++line;
    return line;
}

}  // namespace

const char* SkipArguments(const char* line, int count) {
    for (int skipped = 0; skipped < count; ++skipped) {
        line = SkipBlanks(line);
        bool quoted = false;
        // A quote flips `quoted`, so blanks between quotes stay inside the word. Example: skipping
        // one word of `a "b c" d` leaves `"b c" d`.
        for (; *line && (quoted || !IsBlank(*line)); ++line) {
            if (*line == '"') quoted = !quoted;
        }
    }
    return SkipBlanks(line);
}

// Example: `"b c" d` gives `b c`.
std::string FirstArgument(const char* line) {
    std::string argument;
    bool quoted = false;
    for (line = SkipBlanks(line); *line && (quoted || !IsBlank(*line)); ++line) {
        if (*line == '"') {
            quoted = !quoted;
        } else {
            argument += *line;
        }
    }
    return argument;
}

}  // namespace qortest
