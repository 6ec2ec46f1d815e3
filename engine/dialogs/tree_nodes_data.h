#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The design-time nodes of a tree view, stored in a dialog file as the binary value
// "Items.Data": a 32-bit node count, then each node as a 32-bit record size and a record of
// that size (image index, selected index, state index, overlay index, a 32-bit data word, the
// number of child nodes, all 32-bit, then the text as a length byte and its characters),
// followed at once by its child nodes, depth first.

struct StoredTreeNode {
    std::string text;
    std::int32_t image_index = -1;
    std::int32_t selected_index = -1;
    std::optional<std::size_t> parent;  // index in the decoded list
};

// Nodes nested deeper than this are refused.
inline constexpr std::size_t kMaxTreeNodeDepth = 64;

// The nodes in stored order (a parent before its children), or nothing when the data is
// damaged: a record size outside 25 to 280 bytes, a text longer than its record, a negative
// count, nesting beyond the limit, or data ending early.
std::optional<std::vector<StoredTreeNode>> DecodeTreeNodes(std::string_view data);
