// Fuzz target over the comma text reader (the store as plug-in libraries hand it back): any
// text reads into a list, and a list written as comma text reads back unchanged.
//
// Built as a libFuzzer program with QOR_LIBFUZZER, otherwise run by fuzz_driver over the seeds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "comma_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> read = FromCommaText(text);
    if (FromCommaText(ToCommaText(read)) != read) std::abort();
    return 0;
}
