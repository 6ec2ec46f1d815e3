/*
 * Assembles the transfer file text and, in the same pass over the variables, reads the session's
 * SILENT and TITLE settings. BuildTransferFile writes the mode's folder records first, then the
 * property lines and the variables, with every value in those later records passed through the
 * caller's normalise function; PairsOfFlatList turns a flat list of alternating names and values
 * into pairs.
 */
#include "transfer_file.h"

#include "reserved_properties.h"

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr std::string_view kRecordEnd = "$ex";

void AppendRecord(std::string& text, std::string_view name, std::string_view value) {
    text.append(name).append(kLineEnd);
    text.append(value).append(kLineEnd);
    text.append(kRecordEnd).append(kLineEnd);
}

// Both sides are upper-cased, so either argument may be given in any letter case.
bool EqualsIgnoringAsciiCase(std::string_view left, std::string_view right) {
    if (left.size() != right.size()) return false;
    for (std::size_t i = 0; i < left.size(); ++i) {
        char a = left[i];
        char b = right[i];
        if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 'a' + 'A');
        if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 'a' + 'A');
        if (a != b) return false;
    }
    return true;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> PairsOfFlatList(
    const std::vector<std::string>& lines) {
    std::vector<std::pair<std::string, std::string>> pairs;
    pairs.reserve((lines.size() + 1) / 2);
    for (std::size_t i = 0; i < lines.size(); i += 2) {
        // An odd count leaves the last name with an empty value: {"A", "1", "B"} gives (A, 1) and
        // (B, "").
        pairs.emplace_back(lines[i], i + 1 < lines.size() ? lines[i + 1] : std::string());
    }
    return pairs;
}

TransferFile BuildTransferFile(const TransferInput& input, const NormaliseValue& normalise) {
    TransferFile file;
    std::string& text = file.text;
    if (input.mode == SessionMode::kInstall) {
        AppendRecord(text, "SourceDir", input.data_folder);
        AppendRecord(text, "MEDIAPACKAGEPATH", input.media_path);
    } else {
        AppendRecord(text, "SourceDir", input.patch_source);
        AppendRecord(text, "SRCDIREX", input.patch_source);
    }
    for (std::size_t i = 0; i < input.property_lines.size(); i += 2) {
        const std::string_view value =
            i + 1 < input.property_lines.size() ? input.property_lines[i + 1] : std::string_view();
        // Property values are normalised like the variables, while the names are written as
        // stored.
        AppendRecord(text, input.property_lines[i], normalise(value));
    }
    for (const auto& [name, value] : input.variables) {
        // A reserved name is skipped before the SILENT and TITLE checks, so it neither sets them
        // nor is written.
        if (IsReservedPropertyName(name)) continue;
        const std::string normalised = normalise(value);
        if (EqualsIgnoringAsciiCase(name, "SILENT")) {
            // A later SILENT or TITLE variable overrides an earlier one, and both are still
            // written as ordinary records.
            file.silent = EqualsIgnoringAsciiCase(normalised, "TRUE");
        } else if (EqualsIgnoringAsciiCase(name, "TITLE")) {
            file.title = normalised;
        }
        AppendRecord(text, name, normalised);
    }
    return file;
}
