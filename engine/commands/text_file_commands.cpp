/*
 * Carries out the two text-file statements over the run's session state. ReadFromTextFile keeps a
 * TextFileLines open in run.session.text_file between statements through OpenForRead.
 * WriteToTextFile closes any read of the same path, loads the whole file through LoadLines and
 * rewrites it. Both take parameter 1 as a normalised path inside the redirection guard, which
 * lasts until the branch returns.
 */
#include "text_file_commands.h"

#include <optional>
#include <string>
#include <string_view>

#include "command_parameters.h"
#include "source_tags.h"
#include "text_file_lines.h"

namespace {

constexpr BranchOutcome kContinue = BranchOutcome::kContinue;
constexpr std::string_view kReadAllPrefix = "#READALL\\";
constexpr std::string_view kNewlineMarker = "$NEWLINE$";
constexpr std::string_view kLineBreak = "\r\n";

// Makes `path` the open file of the run, opened at its first line unless it is open already.
// False when it cannot be opened (no file is open then).
bool OpenForRead(RunContext& run, const std::string& path) {
    TextFileReadState& state = run.session.text_file;
    const std::string lowered = run.platform.LowerCase(path);
    // A repeat read of the same path keeps its position; any other path first closes the old file,
    // so at most one file is open per run.
    if (state.IsOpen() && state.lowered_path == lowered) return true;
    state.Close();
    FileOpening opening = run.platform.OpenForReading(path);
    if (!opening.source) return false;
    state.lines = std::make_unique<TextFileLines>(std::move(opening.source));
    state.lowered_path = lowered;
    return true;
}

BranchOutcome ReadFromTextFile(RunContext& run, const Statement& statement) {
    const auto guard = run.platform.GuardRedirection(run.session.platform_mode);
    std::string path = run.store.PathNormalise(Parameter(run, statement, 1));
    const bool read_all = path.starts_with(kReadAllPrefix);
    if (read_all) path.erase(0, kReadAllPrefix.size());
    const std::string tag = ActionTag(statement.Command);
    const std::string& line_variable = Parameter(run, statement, 2);
    const std::string& end_variable = Parameter(run, statement, 3);
    DeclareWhenMissing(run, line_variable, tag);
    if (!end_variable.empty()) DeclareWhenMissing(run, end_variable, tag);

    TextFileReadState& state = run.session.text_file;
    // Starts true so that a file that cannot be opened reports "TRUE" and leaves the line variable
    // as it was.
    bool at_end = true;
    if (OpenForRead(run, path)) {
        TextFileLines& lines = *state.lines;
        if (!lines.AtEnd()) {
            const std::string text =
                read_all ? lines.Rest(kNewlineMarker) : lines.NextLine().value_or("");
            run.store.Assign(line_variable, text, tag);
        }
        // Asked after the read, so the statement that reads the last line already reports the end:
        // for "a\r\nb" the first read gives "a" and FALSE, the second "b" and TRUE, and the file
        // is closed so a third read starts at "a" again.
        at_end = lines.AtEnd();
        if (at_end) state.Close();
    }
    if (!end_variable.empty()) run.store.Assign(end_variable, at_end ? "TRUE" : "FALSE", tag);
    return kContinue;
}

// The lines of the file: none for a file that does not exist; nothing when it exists but cannot
// be read in full.
std::optional<std::vector<std::string>> LoadLines(RunnerPlatform& platform,
                                                  const std::string& path) {
    FileOpening opening = platform.OpenForReading(path);
    if (!opening.source) {
        if (opening.missing) return std::vector<std::string>{};
        return std::nullopt;
    }
    TextFileLines file(std::move(opening.source));
    std::vector<std::string> lines = file.RestLines();
    if (file.Failed()) return std::nullopt;
    return lines;
}

BranchOutcome WriteToTextFile(RunContext& run, const Statement& statement) {
    const auto guard = run.platform.GuardRedirection(run.session.platform_mode);
    const std::string path = run.store.PathNormalise(Parameter(run, statement, 1));
    const std::string text = run.store.Expand(Parameter(run, statement, 2));
    TextFileReadState& state = run.session.text_file;
    if (state.IsOpen() && state.lowered_path == run.platform.LowerCase(path)) state.Close();

    std::optional<std::vector<std::string>> lines = LoadLines(run.platform, path);
    // The statement then writes nothing and reports nothing.
    if (!lines) return kContinue;
    if (VariableStore::Truth(Parameter(run, statement, 3))) {
        lines->insert(lines->begin(), text);
    } else {
        lines->push_back(text);
    }
    std::string bytes;
    for (const std::string& line : *lines) {
        bytes += line;
        // Every line, the last included, gets CR LF, so lines that ended at a lone LF or CR are
        // rewritten with CR LF.
        bytes += kLineBreak;
    }
    run.platform.SetNormalAttributes(path);
    run.platform.WriteNewFile(path, bytes);
    return kContinue;
}

}  // namespace

std::vector<NamedBranch> TextFileCommandBranches() {
    return {
        {"Read from Text File", ReadFromTextFile},
        {"Write to Text File", WriteToTextFile},
    };
}
