/*
 * Builds look-up indexes for the parameter lines and the command headers, so each read costs O(1)
 * yet returns what a top-down scan for the first equal line would. ParameterBlocks keys its index
 * by views into its own lines, so a copy rebuilds the index against its own strings.
 * SetParameterLines needs Statements filled first, because it stores each statement's block
 * position once. GetParameter trusts that position only while the line there still equals the
 * statement's identifier.
 */
#include "script_image.h"

#include <utility>

namespace {
// A look-up miss returns a reference to this static string, which outlives every caller.
const std::string kEmpty;
}  // namespace

ParameterBlocks::ParameterBlocks(std::vector<std::string> lines) : lines_(std::move(lines)) {
    BuildIndex();
}

// Copied views would point into the other object's strings, so the index is built anew.
ParameterBlocks::ParameterBlocks(const ParameterBlocks& other) : lines_(other.lines_) {
    BuildIndex();
}

ParameterBlocks& ParameterBlocks::operator=(const ParameterBlocks& other) {
    if (this != &other) {
        lines_ = other.lines_;
        BuildIndex();
    }
    return *this;
}

void ParameterBlocks::BuildIndex() {
    first_position_.clear();
    first_position_.reserve(lines_.size());
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        // With lines "A", "B", "A", the id "A" maps to 0, as a scan would find.
        first_position_.try_emplace(std::string_view(lines_[i]), i);  // keeps the first
    }
}

std::size_t ParameterBlocks::Find(std::string_view id) const {
    const auto found = first_position_.find(id);
    return found == first_position_.end() ? std::string::npos : found->second;
}

const std::string& ParameterBlocks::At(std::size_t position, int n) const {
    if (n < 0 || position >= lines_.size()) return kEmpty;
    const std::size_t line = static_cast<std::size_t>(n);
    // Comparing n with the lines left avoids overflowing position + n: with 5 lines, position 3
    // and n 2, the result is empty.
    return line < lines_.size() - position ? lines_[position + line] : kEmpty;
}

void ScriptImage::SetParameterLines(std::vector<std::string> lines) {
    parameters_ = ParameterBlocks(std::move(lines));
    statement_blocks_.clear();
    statement_blocks_.reserve(Statements.size());
    for (const Statement& statement : Statements) {
        statement_blocks_.push_back(parameters_.Find(statement.Id));
    }
}

// The resolved position holds for the statement when its identifier is still the line there:
// that line was then the first one equal to the identifier, as the lines have not changed.
const std::string& ScriptImage::GetParameter(const Statement& statement, int n) const {
    const auto position = static_cast<std::size_t>(statement.Index);
    if (statement.Index >= 0 && position < statement_blocks_.size()) {
        const std::size_t block = statement_blocks_[position];
        const std::vector<std::string>& lines = parameters_.Lines();
        if (block < lines.size() && lines[block] == statement.Id) return parameters_.At(block, n);
    }
    return parameters_.Get(statement.Id, n);
}

void ScriptImage::SetCommandHeaders(std::vector<CommandHeader> headers) {
    headers_ = std::move(headers);
    header_by_index_.clear();
    header_by_index_.reserve(headers_.size());
    for (std::size_t i = 0; i < headers_.size(); ++i) {
        header_by_index_.try_emplace(headers_[i].IndexText, i);  // keeps the first
    }
}

std::string ScriptImage::GetCommandHeader(std::int32_t index) const {
    // The key is the decimal text, so a pair written as "07" never matches index 7.
    const auto found = header_by_index_.find(std::to_string(index));
    return found == header_by_index_.end() ? std::string() : headers_[found->second].Header;
}
