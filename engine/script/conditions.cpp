/*
 * Evaluates the script's comparisons and the Evaluate Expression command against the variable
 * store. EvaluateCondition reads a statement's variable, operator, comparison and negation
 * parameters, translating the texts when LANGUAGE is set, and passes them to CompareByOperator.
 * RunEvaluateExpression declares its result variable when needed, then assigns it the value of the
 * expanded expression.
 */
#include "conditions.h"

#include <algorithm>
#include <optional>

#include "ascii_case.h"
#include "integer_text.h"
#include "source_tags.h"
#include "translated_parameter.h"

namespace {

std::string UpperCase(std::string_view text, Translations::UpperCaseFunction upper_case) {
    std::string upper(text);
    (upper_case ? upper_case : AsciiUpperInPlace)(upper.data(), upper.size());
    return upper;
}

bool Contains(std::string_view text, std::string_view part) {
    return !part.empty() && text.find(part) != std::string_view::npos;
}

}  // namespace

bool CompareByOperator(std::string_view code, std::string_view value,
                       std::string_view comparison, Translations::UpperCaseFunction upper_case) {
    const std::optional<std::int32_t> op = ParseIntegerText(code);
    // An operator code that is not a number, or lies outside 0 to 4, makes the comparison false.
    if (!op || *op < 0 || *op > 4) return false;

    const std::optional<std::int32_t> left = ParseIntegerText(value);
    const std::optional<std::int32_t> right = ParseIntegerText(comparison);
    // When both sides are integers, code 2 compares numerically and every other code tests
    // equality. So "10" against "9" with code 2 gives true here, though the byte comparison below
    // would give false.
    if (left && right) return *op == 2 ? *left > *right : *left == *right;

    switch (*op) {
        case 0: return value == comparison;
        case 1: return Contains(value, comparison);
        // string_view compares bytes as unsigned characters; a proper prefix is smaller.
        case 2: return value.compare(comparison) > 0;
        case 3: return Contains(UpperCase(value, upper_case), UpperCase(comparison, upper_case));
        default: return EqualsIgnoringAsciiCase(value, comparison);
    }
}

bool EvaluateCondition(const ScriptImage& script, const Statement& statement,
                       const VariableStore& store, const Translations& translations,
                       Translations::UpperCaseFunction upper_case) {
    std::string variable = script.GetParameter(statement, 1);
    std::string comparison = script.GetParameter(statement, 3);
    // Translation happens only when LANGUAGE holds a value; the comparison text uses translation
    // slot 2 although it is parameter 3.
    if (!store.ReadOrEmpty("LANGUAGE").empty()) {
        variable = TranslatedParameter(translations, variable, statement.Id, 1);
        comparison = TranslatedParameter(translations, comparison, statement.Id, 2);
    }
    std::string name = VariableStore::ReferenceName(variable);
    // When the parameter yields no reference name, its text is used as the variable name itself.
    if (name.empty()) name = variable;

    const std::string value = store.Read(name);
    const std::string expanded = store.Expand(comparison);
    const bool negate = VariableStore::Truth(script.GetParameter(statement, 4));
    const bool result =
        CompareByOperator(script.GetParameter(statement, 2), value, expanded, upper_case);
    // The negate flag flips the result through inequality: a true comparison with parameter 4 true
    // gives false.
    return result != negate;
}

void RunEvaluateExpression(const ScriptImage& script, const Statement& statement,
                           VariableStore& store) {
    const std::string tag = ActionTag(statement.Command);
    const std::string& parameter = script.GetParameter(statement, 2);
    std::string name = VariableStore::ReferenceName(parameter);
    if (name.empty()) name = parameter;
    // An undefined result variable is first declared, upper-cased and empty, and tagged with the
    // command's action tag, before Assign is called.
    if (!store.IsDefined(name)) store.Declare(UpperCase(name, nullptr), "", tag);

    const std::string expression = store.ExpandQuoted(script.GetParameter(statement, 1));
    store.Assign(name, EvaluateExpression(expression), tag);
}
