/*
 * Decodes the stored tree node value into a flat list in stored order, each node holding its
 * parent's index. A Cursor reads little-endian 32-bit fields, and a stack of Level entries counts,
 * for the top level and each open parent, the nodes still to read there. Any failed check returns
 * nothing, never a partial list.
 */
#include "tree_nodes_data.h"

namespace {

// Field offsets within a record: image index 0, selected index 4, child count 20, text length byte
// 24, text from 25.
constexpr std::size_t kFixedPart = 25;  // six 32-bit fields and the text's length byte
constexpr std::size_t kLargestRecord = kFixedPart + 255;

std::int32_t Int32At(std::string_view data, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value |= std::uint32_t{static_cast<unsigned char>(data[at + i])} << (8 * i);
    }
    return static_cast<std::int32_t>(value);
}

struct Cursor {
    std::string_view data;
    std::size_t at = 0;

    std::optional<std::int32_t> Int32() {
        // Subtracting keeps the test from overflowing; at never passes the end of data, since
        // every advance is checked first.
        if (data.size() - at < 4) return std::nullopt;
        const std::int32_t value = Int32At(data, at);
        at += 4;
        return value;
    }
};

struct Level {
    std::optional<std::size_t> parent;
    std::int32_t remaining;
};

}  // namespace

std::optional<std::vector<StoredTreeNode>> DecodeTreeNodes(std::string_view data) {
    Cursor cursor{data};
    const std::optional<std::int32_t> count = cursor.Int32();
    if (!count || *count < 0) return std::nullopt;
    std::vector<StoredTreeNode> nodes;
    std::vector<Level> levels{{std::nullopt, *count}};
    while (!levels.empty()) {
        if (levels.back().remaining == 0) {
            levels.pop_back();
            continue;
        }
        --levels.back().remaining;
        const std::optional<std::int32_t> size = cursor.Int32();
        if (!size || *size < static_cast<std::int32_t>(kFixedPart) ||
            *size > static_cast<std::int32_t>(kLargestRecord) ||
            data.size() - cursor.at < static_cast<std::size_t>(*size)) {
            return std::nullopt;
        }
        const std::string_view record = data.substr(cursor.at, static_cast<std::size_t>(*size));
        cursor.at += record.size();
        const std::size_t length = static_cast<unsigned char>(record[24]);
        const std::int32_t children = Int32At(record, 20);
        if (kFixedPart + length > record.size() || children < 0) return std::nullopt;
        StoredTreeNode node;
        node.text = std::string(record.substr(kFixedPart, length));
        node.image_index = Int32At(record, 0);
        node.selected_index = Int32At(record, 4);
        node.parent = levels.back().parent;
        nodes.push_back(std::move(node));
        if (children > 0) {
            // levels holds the top level plus one entry per open parent, so at most 64 parents are
            // open at once.
            if (levels.size() > kMaxTreeNodeDepth) return std::nullopt;
            levels.push_back({nodes.size() - 1, children});
        }
    }
    return nodes;
}
