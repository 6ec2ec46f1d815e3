// Fuzz target over the setup program's command line: any text splits into arguments and gives
// settings whose paths split into a folder and a file name that make up the whole path.
//
// Built as a libFuzzer program with QOR_LIBFUZZER, otherwise run by fuzz_driver over the seeds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const CommandLineSettings settings = ReadCommandLine(text);
    if (settings.raw_arguments != RawArguments(text)) std::abort();
    if (settings.raw_arguments.size() > text.size()) std::abort();
    for (const auto& [name, value] : settings.overrides) {
        if (name.size() + value.size() >= text.size()) std::abort();
    }
    const SelfExtractorParts parts = SplitSelfExtractorPath(settings.sfx_path);
    if (parts.folder + parts.file != settings.sfx_path) std::abort();
    return 0;
}
