// Fuzz target over the expression evaluator of Evaluate Expression: any text gives "TRUE",
// "FALSE" or "ERROR", and the prepare pass's syntax check agrees with the evaluation of a text
// without "$".
//
// Built as a libFuzzer program with QOR_LIBFUZZER, otherwise run by fuzz_driver over the seeds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "expression.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string result = EvaluateExpression(text);
    if (result != "TRUE" && result != "FALSE" && result != "ERROR") std::abort();
    const bool syntax_ok = ExpressionSyntaxOk(text);
    if (text.find('$') == std::string_view::npos && syntax_ok != (result != "ERROR")) std::abort();
    return 0;
}
