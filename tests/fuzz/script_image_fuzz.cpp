// Fuzz target over the script loader: whatever the bytes, loading ends with an image or a
// "damaged" error, and every parameter and command header of a loaded image can be read.
//
// Built as a libFuzzer program with QOR_LIBFUZZER, otherwise run by fuzz_driver over the seeds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "script_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ScriptLoad load = LoadScript(text);
    if (load.image.has_value() == !load.error.empty()) std::abort();
    if (!load.image) return 0;
    const ScriptImage& image = *load.image;
    std::size_t bytes = 0;
    for (const Statement& statement : image.Statements) {
        for (int n = 0; n <= 13; ++n) bytes += image.GetParameter(statement.Id, n).size();
        bytes += image.GetCommandHeader(statement.Index).size();
    }
    return bytes == static_cast<std::size_t>(-1);
}
