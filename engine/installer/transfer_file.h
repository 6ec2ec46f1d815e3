#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The transfer file: the text file through which the script's data folder, recorded installer
// properties and variables reach the custom actions of the installer database. It lies in the
// user's temporary folder, is named by the product code and is made of records of three CR LF
// lines: a name, a value and "$ex". Values are path-normalised, so "$NEWLINE$" in a recorded
// property becomes a line break inside its value.
//
// Records, in order:
//   SourceDir = data folder (install) or patch source (patch);
//   install: MEDIAPACKAGEPATH = media path; patch: SRCDIREX = patch source;
//   every pair of the property lines, in order;
//   every variable in store order whose name is not a reserved installer property name.
// The file holds every variable, passwords too: the session deletes it on every path.

enum class SessionMode { kInstall, kPatch };

struct TransferInput {
    SessionMode mode = SessionMode::kInstall;
    std::string data_folder;
    std::string media_path;
    std::string patch_source;
    // PropertyList: alternating names and values (a last name without a value has an empty one).
    std::vector<std::string> property_lines;
    // The exported variables, in store order.
    std::vector<std::pair<std::string, std::string>> variables;
};

struct TransferFile {
    std::string text;
    // What the variables say about the session: SILENT holding "TRUE" in any letter case makes
    // it silent; TITLE is the caption of its message boxes. Both as path-normalised.
    bool silent = false;
    std::string title;
};

// *path-normalise* of a value (it reads the variable store under its lock).
using NormaliseValue = std::function<std::string(std::string_view)>;

TransferFile BuildTransferFile(const TransferInput& input, const NormaliseValue& normalise);

// Name and value pairs of a flat list of alternating names and values (an exported store or
// PropertyList); a last name without a value gets an empty one.
std::vector<std::pair<std::string, std::string>> PairsOfFlatList(
    const std::vector<std::string>& lines);
