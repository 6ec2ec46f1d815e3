#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "component_model.h"
#include "variable_store.h"

// The selection file: the component selection and the values that go with it, as Save Feature
// Selections writes it and Load Feature Selections reads it. The instance data file has the
// same layout, with the setup's data folder on the data-folder line.
//
// A text of CR LF lines in the system code page:
//   the names list, then a line "$"
//   the states list, then "$"
//   the deleted list, then "$"
//   the hidden list, then "$"
//   the locked list, then "$"
//   TARGETDIR, ALLUSERS and STARTMENU, one line each
//   the data-folder line (empty in a selection file)
//   for each persistent variable: its name, then its value
//   "ZOND64WOW", then the platform setting ("Win32", "ia64" or "x64")
//
// Values (the three of TARGETDIR, ALLUSERS and STARTMENU, and those of the persistent
// variables) are written *newline-encode*d and read *newline-decode*d, so that a value holding
// CR LF stays on its line; so are the entries of the five lists. Lines are split at CR LF only.
// A file without encoded values reads as before.

inline constexpr std::string_view kPlatformPairName = "ZOND64WOW";

struct SelectionFile {
    ComponentLists lists;
    std::string target_dir;
    std::string all_users;
    std::string start_menu;
    std::string data_folder;
    std::vector<std::pair<std::string, std::string>> variables;  // persistent name, value
    std::string platform = "Win32";

    bool operator==(const SelectionFile&) const = default;
};

// The lines of a text, split at CR LF only; a text that ends with CR LF has no empty last line.
// The instance data and ".par" files are read with it too.
std::vector<std::string_view> SplitAtLineEnds(std::string_view text);

// The text of the file.
std::string SelectionFileText(const SelectionFile& file);

// What a read found. Nothing in the text is trusted: every section and pair is bounded by the
// end of the text, so a truncated or foreign file gives what it holds.
struct SelectionFileRead {
    SelectionFile file;
    // How many of the five lists were ended by their "$" line (0 to 5); the lists after the
    // first unended one are empty.
    std::size_t lists_ended = 0;
    // How many of the four lines after the lists were present (TARGETDIR, ALLUSERS, STARTMENU,
    // data folder: 0 to 4). Pairs are read only after all four.
    std::size_t value_lines = 0;
    // A "ZOND64WOW" pair named one of "Win32", "ia64" and "x64" (file.platform holds it); any
    // other platform text is ignored. An odd last line is ignored.
    bool platform_read = false;
};

SelectionFileRead ReadSelectionFile(std::string_view text);

// The file as the run stands: the model's five lists, the values of TARGETDIR, ALLUSERS and
// STARTMENU (empty when not defined), an empty data-folder line, each persistent variable with
// its current value, and the platform setting.
SelectionFile CollectSelection(const ComponentModel& model, const VariableStore& store,
                               const std::string& platform_mode);

// Declares TARGETDIR, ALLUSERS and STARTMENU from the lines present, and each loaded persistent
// variable (appended to the persistent-variable list), with the source tag "LoadComponents";
// sets the platform setting from an accepted "ZOND64WOW" pair.
void RestoreSelectionValues(const SelectionFileRead& read, VariableStore& store,
                            std::string& platform_mode);
