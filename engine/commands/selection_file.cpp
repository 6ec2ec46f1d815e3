/*
 * Writes and reads the component-selection text. It holds five component lists each ended by a "$"
 * line, four value lines, then name/value pairs with the platform pair last, each line ended by CR
 * LF. CollectSelection fills a SelectionFile from the component model and the store, and
 * SelectionFileText writes it. ReadSelectionFile parses text back and records how far it got, and
 * RestoreSelectionValues applies only the parts that were read. Line contents are newline-encoded
 * on write and decoded on read.
 */
#include "selection_file.h"

#include <array>

#include "source_tags.h"

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kSectionEnd = "$";
constexpr std::array<std::string_view, 3> kPlatforms = {"Win32", "ia64", "x64"};
constexpr std::array<std::string_view, 3> kValueNames = {"TARGETDIR", "ALLUSERS", "STARTMENU"};

void AppendLine(std::string& text, std::string_view line) {
    text += line;
    text += kLineEnd;
}

void AppendList(std::string& text, const std::vector<std::string>& list) {
    // Entries are newline-encoded here and decoded in ReadList.
    for (const std::string& entry : list) AppendLine(text, VariableStore::NewlineEncode(entry));
    AppendLine(text, kSectionEnd);
}

// Reads the lines of one list from `at` up to its "$" line; false when the text ends first.
bool ReadList(const std::vector<std::string_view>& lines, std::size_t& at,
              std::vector<std::string>& list) {
    for (; at < lines.size(); ++at) {
        if (lines[at] == kSectionEnd) {
            // The "$" line is consumed, leaving `at` on the first line of the next list.
            ++at;
            return true;
        }
        list.push_back(VariableStore::NewlineDecode(lines[at]));
    }
    // Running out of lines leaves `at` at the end; the entries read so far stay in the list.
    return false;
}

bool IsPlatform(std::string_view text) {
    for (const std::string_view platform : kPlatforms) {
        if (text == platform) return true;
    }
    return false;
}

// The four lines after the lists and the pairs after them.
void ReadValuesAndPairs(const std::vector<std::string_view>& lines, std::size_t at,
                        SelectionFileRead& read) {
    SelectionFile& file = read.file;
    std::string* const values[] = {&file.target_dir, &file.all_users, &file.start_menu,
                                   &file.data_folder};
    for (std::string* value : values) {
        // A short text stops here, and value_lines tells RestoreSelectionValues how many values
        // were really read.
        if (at == lines.size()) return;
        *value = VariableStore::NewlineDecode(lines[at++]);
        ++read.value_lines;
    }
    // A pair needs both lines, so an odd last line is ignored.
    for (; at + 1 < lines.size(); at += 2) {
        const std::string_view name = lines[at];
        const std::string_view value = lines[at + 1];
        if (name == kPlatformPairName) {
            // A platform other than Win32, ia64 or x64 is skipped, and the platform then counts as
            // unread.
            if (!IsPlatform(value)) continue;
            file.platform = std::string(value);
            read.platform_read = true;
        } else {
            // Every other pair becomes a variable, including an empty name, which
            // RestoreSelectionValues skips.
            file.variables.emplace_back(name, VariableStore::NewlineDecode(value));
        }
    }
}

}  // namespace

std::vector<std::string_view> SplitAtLineEnds(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        // Example: "a\r\nb\r\n" gives "a" and "b" with no empty last line, while "a\r\n\r\nb"
        // gives "a", "" and "b".
        const std::size_t end = text.find(kLineEnd);
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + kLineEnd.size());
    }
    return lines;
}

std::string SelectionFileText(const SelectionFile& file) {
    std::string text;
    for (const auto* list : {&file.lists.names, &file.lists.states, &file.lists.deleted,
                             &file.lists.hidden, &file.lists.locked}) {
        AppendList(text, *list);
    }
    for (const std::string* value :
         {&file.target_dir, &file.all_users, &file.start_menu, &file.data_folder}) {
        AppendLine(text, VariableStore::NewlineEncode(*value));
    }
    for (const auto& [name, value] : file.variables) {
        AppendLine(text, name);
        AppendLine(text, VariableStore::NewlineEncode(value));
    }
    // The platform pair is written last, after all the variables.
    AppendLine(text, kPlatformPairName);
    AppendLine(text, file.platform);
    return text;
}

SelectionFileRead ReadSelectionFile(std::string_view text) {
    SelectionFileRead read;
    const std::vector<std::string_view> lines = SplitAtLineEnds(text);
    std::size_t at = 0;
    ComponentLists& lists = read.file.lists;
    for (auto* list : {&lists.names, &lists.states, &lists.deleted, &lists.hidden, &lists.locked}) {
        if (!ReadList(lines, at, *list)) return read;
        ++read.lists_ended;
    }
    ReadValuesAndPairs(lines, at, read);
    return read;
}

SelectionFile CollectSelection(const ComponentModel& model, const VariableStore& store,
                               const std::string& platform_mode) {
    SelectionFile file;
    file.lists = model.Lists();
    // data_folder is not collected here and stays empty.
    file.target_dir = store.ReadOrEmpty(kValueNames[0]);
    file.all_users = store.ReadOrEmpty(kValueNames[1]);
    file.start_menu = store.ReadOrEmpty(kValueNames[2]);
    // Each persistent name is paired with what ReadOrEmpty gives for it.
    for (std::string& name : store.PersistentNames()) {
        std::string value = store.ReadOrEmpty(name);
        file.variables.emplace_back(std::move(name), std::move(value));
    }
    file.platform = platform_mode;
    return file;
}

void RestoreSelectionValues(const SelectionFileRead& read, VariableStore& store,
                            std::string& platform_mode) {
    const SelectionFile& file = read.file;
    const std::string* const values[] = {&file.target_dir, &file.all_users, &file.start_menu};
    // Example: a text that ended after two value lines declares TARGETDIR and ALLUSERS but leaves
    // STARTMENU as it was. The data-folder line is never declared here.
    for (std::size_t i = 0; i < kValueNames.size() && i < read.value_lines; ++i) {
        store.Declare(kValueNames[i], *values[i], kTagLoadComponents);
    }
    for (const auto& [name, value] : file.variables) {
        if (name.empty()) continue;
        // The name is added as persistent before it is declared, so CollectSelection will list it
        // again.
        store.AddPersistent(name);
        store.Declare(name, value, kTagLoadComponents);
    }
    // The platform mode changes only when a valid platform pair was read.
    if (read.platform_read) platform_mode = file.platform;
}
