#include "message_box_command.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "command_parameters.h"
#include "source_tags.h"

namespace {

// MessageBoxA flags of the icon codes 0 to 3: MB_ICONINFORMATION, MB_ICONQUESTION,
// MB_ICONWARNING, MB_ICONERROR.
constexpr std::array<std::uint32_t, 4> kIconFlags = {0x40, 0x20, 0x30, 0x10};

// MessageBoxA flags of the buttons codes 0 to 5: MB_ABORTRETRYIGNORE, MB_OK, MB_OKCANCEL,
// MB_RETRYCANCEL, MB_YESNO, MB_YESNOCANCEL.
constexpr std::array<std::uint32_t, 6> kButtonFlags = {2, 0, 1, 5, 4, 3};

// The words of the buttons by the code MessageBoxA returns, IDOK (1) to IDNO (7); 0 is a box
// that could not be shown.
constexpr std::array<std::string_view, 8> kButtonWords = {
    "", "OK", "CANCEL", "ABORT", "RETRY", "IGNORE", "YES", "NO",
};

// The flag of a code, 0 (no icon; the OK button) for a number outside the table.
template <std::size_t N>
std::uint32_t FlagOfCode(const std::array<std::uint32_t, N>& flags, std::int32_t code) {
    return code >= 0 && static_cast<std::size_t>(code) < N ? flags[static_cast<std::size_t>(code)]
                                                           : 0;
}

std::string_view ButtonWord(int pressed) {
    return pressed >= 0 && static_cast<std::size_t>(pressed) < kButtonWords.size()
               ? kButtonWords[static_cast<std::size_t>(pressed)]
               : std::string_view();
}

BranchOutcome MessageBoxStatement(RunContext& run, const Statement& statement) {
    const std::string caption = ShownParameter(run, statement, 1);
    const std::string text = ShownParameter(run, statement, 2);
    const std::uint32_t flags =
        FlagOfCode(kIconFlags, IntegerOrScriptError(Parameter(run, statement, 3))) |
        FlagOfCode(kButtonFlags, IntegerOrScriptError(Parameter(run, statement, 4)));
    if (run.progress.IsSilent()) return BranchOutcome::kContinue;

    const int pressed =
        run.platform.ShowMessageBox(text, caption, flags, run.session.dialog_window);
    const std::string& result = Parameter(run, statement, 5);
    if (result.empty()) return BranchOutcome::kContinue;
    const std::string name = NamedVariable(result);
    const std::string tag = ActionTag(statement.Command);
    run.store.Define(name, tag);
    run.store.Assign(name, ButtonWord(pressed), tag);
    return BranchOutcome::kContinue;
}

}  // namespace

std::vector<NamedBranch> MessageBoxCommandBranches() {
    return {{"MessageBox", MessageBoxStatement}};
}
