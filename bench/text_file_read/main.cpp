// Benchmark: Read from Text File in a GoTo loop over a file of N lines, against the same loop
// with Set Variable in place of the read, both run by the real runner with the Windows
// operations. The two loops run in turn, `rounds` times each, for N = 25,000, 50,000 and
// 100,000 lines; prints the median seconds of each and their ratio, and the read loop's time per
// line for each N (equal per-line times mean the read is linear in the file's length).
//
// Run: wine64 text_file_read_bench.exe [rounds]   (default 5)

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "file_system.h"
#include "timed_run.h"

namespace {

// A loop of `lines` turns: the statement under test, then a counter and the jump back. Both loops
// are the same but for that statement; the read loop reads the file's lines to its end.
std::string LoopListing(const std::string& statement, int lines) {
    return "@title Bench\nSet Variable | N | 0\n"
           "Label | again\n" +
           statement +
           "\n"
           "Mathematics | $N$ | 1 | 0 | N\n"
           "If | N | 0 | " +
           std::to_string(lines) +
           " | TRUE\n"
           "  GoTo Label | again\n"
           "End\n";
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[(values.size() - 1) / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    const std::string support = std::string(temp) + "qor_text_file_bench\\";
    CreateFolderTree(support);
    for (const int lines : {25000, 50000, 100000}) {
        const std::string file = support + "lines" + std::to_string(lines) + ".txt";
        std::string text;
        for (int i = 1; i <= lines; ++i) text += "line " + std::to_string(i) + " of the file\r\n";
        WriteNewFile(file, text);
        const std::string read =
            LoopListing("Read from Text File | " + file + " | LINE | EOF", lines);
        const std::string set = LoopListing("Set Variable | LINE | line of the file", lines);
        std::vector<double> read_times, set_times;
        for (int round = 0; round < rounds; ++round) {
            const TimedRun r = RunTimed(read, support, {"N", "EOF"});
            const TimedRun s = RunTimed(set, support, {"N"});
            const std::string turns = std::to_string(lines);
            if (r.values.at("N") != turns || r.values.at("EOF") != "TRUE" ||
                s.values.at("N") != turns) {
                std::fprintf(stderr, "turns: read %s (end %s), set %s, expected %d\n",
                             r.values.at("N").c_str(), r.values.at("EOF").c_str(),
                             s.values.at("N").c_str(), lines);
                return 1;
            }
            read_times.push_back(r.seconds);
            set_times.push_back(s.seconds);
        }
        const double r = Median(read_times), s = Median(set_times);
        std::printf("%d lines: read loop %.3f s, Set Variable loop %.3f s, ratio %.2f, "
                    "read loop %.2f us per line\n",
                    lines, r, s, r / s, r * 1e6 / lines);
    }
    return 0;
}
