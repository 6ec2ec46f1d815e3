// Fuzz target over the launcher's command line: the text is split into tokens in place and its
// leading options are read; every token and every value taken from it lies inside the text.
//
// Built as a libFuzzer program with QOR_LIBFUZZER, otherwise run by fuzz_driver over the seeds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "run_options.h"
#include "tokenizer.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The command line is a zero-terminated text: it ends at its first zero byte.
    std::vector<char> text(data, data + size);
    text.push_back('\0');
    const char* const begin = text.data();
    const char* const end = text.data() + text.size();
    char* tokens[pantrix::kMaxTokens] = {};
    const int count = pantrix::Tokenize(text.data(), tokens, pantrix::kMaxTokens);
    Check(count >= 0 && count <= pantrix::kMaxTokens);
    for (int i = 0; i < count; ++i) {
        Check(tokens[i] >= begin && tokens[i] + std::strlen(tokens[i]) < end);
    }
    pantrix::RunOptions options;
    const int first = pantrix::ProcessOptions(tokens, count, &options);
    Check(first >= 0 && first <= count);
    for (const char* value : {options.forced_jvm, options.cleanup_folder, options.cleanup_identifier}) {
        if (value) Check(value >= begin && value < end);
    }
    Check(std::strlen(options.heap) < sizeof(options.heap));
    return 0;
}
