// Runs a fuzz target (LLVMFuzzerTestOneInput) without libFuzzer: over every seed file of the
// folders named on the command line, then over a fixed number of mutations of the seeds (bytes
// flipped, inserted and removed, lines cut out or repeated, the text cut short), from a fixed
// starting value so that every run tries the same inputs. Built with the sanitizers, a fault
// of the target ends the program with the sanitizer's report.
//
//   fuzz_driver [--runs N] SEED_FOLDER...
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

void RunOne(const std::string& input) {
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

std::vector<std::string> ReadSeeds(const std::vector<std::string>& folders) {
    std::vector<std::string> seeds;
    for (const std::string& folder : folders) {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (!entry.is_regular_file()) continue;
            std::ifstream file(entry.path(), std::ios::binary);
            seeds.emplace_back(std::istreambuf_iterator<char>(file),
                               std::istreambuf_iterator<char>());
        }
    }
    return seeds;
}

// The bytes that make the structure of the texts the targets read.
constexpr char kInteresting[] = {'\r', '\n', '$', '\\', '\0', ' ', '"', ','};

std::string Mutated(std::string text, std::mt19937& random) {
    const auto pick = [&](std::size_t bound) {
        return bound == 0 ? std::size_t{0}
                          : std::uniform_int_distribution<std::size_t>(0, bound - 1)(random);
    };
    const int edits = 1 + static_cast<int>(pick(4));
    for (int edit = 0; edit < edits; ++edit) {
        switch (pick(6)) {
            case 0:  // a byte changed
                if (!text.empty()) text[pick(text.size())] = static_cast<char>(pick(256));
                break;
            case 1:  // a structural byte inserted
                text.insert(text.begin() + static_cast<std::ptrdiff_t>(pick(text.size() + 1)),
                            kInteresting[pick(sizeof kInteresting)]);
                break;
            case 2:  // a byte removed
                if (!text.empty()) text.erase(pick(text.size()), 1);
                break;
            case 3:  // cut short
                text.resize(pick(text.size() + 1));
                break;
            case 4: {  // a piece repeated
                const std::size_t from = pick(text.size() + 1);
                const std::size_t length = pick(text.size() - from + 1);
                text.insert(pick(text.size() + 1), text.substr(from, length));
                break;
            }
            default: {  // a piece cut out
                const std::size_t from = pick(text.size() + 1);
                text.erase(from, pick(text.size() - from + 1));
                break;
            }
        }
    }
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    long runs = 20000;
    std::vector<std::string> folders;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--runs" && i + 1 < argc) {
            runs = std::strtol(argv[++i], nullptr, 10);
        } else {
            folders.push_back(argument);
        }
    }
    std::vector<std::string> seeds = ReadSeeds(folders);
    seeds.emplace_back();
    for (const std::string& seed : seeds) RunOne(seed);
    std::mt19937 random(20261212);
    for (long run = 0; run < runs; ++run) {
        RunOne(Mutated(seeds[static_cast<std::size_t>(run) % seeds.size()], random));
    }
    std::cout << seeds.size() << " seeds and " << runs << " mutations ran\n";
    return 0;
}
