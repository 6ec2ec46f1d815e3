/*
 * Keeps the components as parallel vectors of names, states and descriptions that share one index.
 * name_index_ maps each upper-cased name to all of its positions. Sizes live in a separate vector
 * with their own index, so sizes given by the script exist before the component is defined. The
 * deleted, hidden and locked lists are NameLists that pair their entries with per-name counts. A
 * component is selected when its state is true and it is not deleted. The tree and check-list
 * views split names at backslashes and write user choices back through SetStateAt. Names are
 * compared ignoring ASCII case throughout, and the name index must be rebuilt whenever the names
 * vector is replaced.
 */
#include "component_model.h"

#include <algorithm>
#include <limits>
#include <map>
#include <utility>

#include "command_parameters.h"
#include "variable_store.h"

namespace {

using Limits = std::numeric_limits<std::int64_t>;

std::string StateText(bool selected) {
    return VariableStore::TruthText(selected);
}

// The name of the top level of a name: the text before its first backslash.
std::string_view TopLevelOf(std::string_view name) {
    // "A\B\C" gives "A", and a name without a backslash is its own top level.
    return name.substr(0, name.find('\\'));
}

}  // namespace

std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b) {
    // Clamps instead of overflowing: max + 1 gives max, and min + (-1) gives min.
    if (b > 0 && a > Limits::max() - b) return Limits::max();
    if (b < 0 && a < Limits::min() - b) return Limits::min();
    return a + b;
}

std::int64_t SaturatingSubtract(std::int64_t a, std::int64_t b) {
    // Subtracting a negative can overflow upward: max - (-1) gives max.
    if (b < 0 && a > Limits::max() + b) return Limits::max();
    if (b > 0 && a < Limits::min() + b) return Limits::min();
    return a - b;
}

// ---- NameList -----------------------------------------------------------------------------

bool ComponentModel::NameList::Contains(std::string_view upper_name) const {
    // Keys are upper-cased, so the caller must pass an upper-cased name.
    return counts.find(upper_name) != counts.end();
}

void ComponentModel::NameList::Append(std::string name) {
    // Names that differ only in case share one count, so Contains stays true until every one of
    // them has been removed.
    ++counts[UpperCaseName(name)];
    entries.push_back(std::move(name));
}

void ComponentModel::NameList::RemoveFirst(std::string_view name) {
    const std::string upper = UpperCaseName(name);
    const auto counted = counts.find(upper);
    if (counted == counts.end()) return;
    // Because counts holds the name, a matching entry exists; the first one in list order is
    // erased.
    const auto first = std::find_if(entries.begin(), entries.end(), [&](const std::string& entry) {
        return UpperCaseName(entry) == upper;
    });
    entries.erase(first);
    // Erasing the key when the count reaches zero is what makes Contains false again.
    if (--counted->second == 0) counts.erase(counted);
}

void ComponentModel::NameList::Replace(std::vector<std::string> names) {
    Clear();
    for (std::string& name : names) Append(std::move(name));
}

void ComponentModel::NameList::Clear() {
    entries.clear();
    counts.clear();
}

// ---- Lifecycle ----------------------------------------------------------------------------

void ComponentModel::Reset(std::span<const ComponentSize> script_sizes) {
    // All lists and the baseline are cleared, and only the script's sizes are loaded again.
    names_.clear();
    states_.clear();
    descriptions_.clear();
    sizes_.clear();
    size_index_.clear();
    deleted_.Clear();
    hidden_.Clear();
    locked_.Clear();
    baseline_ = 0;
    RebuildNameIndex();
    // For duplicate script names, AppendSize indexes only the first pair.
    for (const ComponentSize& size : script_sizes) AppendSize(size.Name, size.Bytes);
}

void ComponentModel::ReplaceLists(ComponentLists lists) {
    names_ = std::move(lists.names);
    states_ = std::move(lists.states);
    // States are padded with empty texts, or cut, to the number of names, so every name index is
    // also a valid state index.
    states_.resize(names_.size());
    descriptions_.assign(names_.size(), std::string());
    deleted_.Replace(std::move(lists.deleted));
    hidden_.Replace(std::move(lists.hidden));
    locked_.Replace(std::move(lists.locked));
    // name_index_ holds positions into the old names, so it must be rebuilt after they are
    // replaced.
    RebuildNameIndex();
}

void ComponentModel::ApplyLoadedStates(const std::vector<std::string>& names,
                                       const std::vector<std::string>& states) {
    // Only name-state pairs that both exist are used. Names unknown to the model are skipped, and
    // every position of a duplicated name receives the state.
    const std::size_t covered = std::min(names.size(), states.size());
    for (std::size_t i = 0; i < covered; ++i) {
        const auto found = name_index_.find(UpperCaseName(names[i]));
        if (found == name_index_.end()) continue;
        for (const std::size_t index : found->second) states_[index] = states[i];
    }
}

void ComponentModel::ReplaceDeleted(std::vector<std::string> names) {
    deleted_.Replace(std::move(names));
}

void ComponentModel::ReplaceHidden(std::vector<std::string> names) {
    hidden_.Replace(std::move(names));
}

void ComponentModel::ReplaceLocked(std::vector<std::string> names) {
    locked_.Replace(std::move(names));
}

void ComponentModel::RebuildNameIndex() {
    name_index_.clear();
    for (std::size_t i = 0; i < names_.size(); ++i) {
        // Every position of a duplicate is kept, in order; IndexOf uses the first.
        name_index_[UpperCaseName(names_[i])].push_back(i);
    }
}

// ---- Commands -----------------------------------------------------------------------------

void ComponentModel::AppendName(std::string name, std::string state) {
    // The index is recorded before push_back, so it equals the position the new name takes.
    name_index_[UpperCaseName(name)].push_back(names_.size());
    names_.push_back(std::move(name));
    states_.push_back(std::move(state));
    // Keeps descriptions the same length as names, with an empty text for the new entry.
    descriptions_.resize(names_.size());
}

void ComponentModel::AppendSize(std::string name, std::int64_t bytes) {
    // try_emplace keeps the first pair for a name; a later pair of the same name is stored but
    // never found.
    size_index_.try_emplace(UpperCaseName(name), sizes_.size());
    sizes_.push_back({std::move(name), bytes});
}

void ComponentModel::Define(std::string_view name, std::string_view description,
                            bool initially_selected) {
    const std::optional<std::size_t> existing = IndexOf(name);
    if (!existing) AppendName(std::string(name), StateText(initially_selected));
    // When the name was just appended, its index is the last position.
    const std::size_t index = existing.value_or(names_.size() - 1);
    if (existing) {
        // Defining a name again removes one deleted entry. A deleted list loaded from a file can
        // hold the name more than once, and then it stays deleted.
        deleted_.RemoveFirst(name);
        // A state that is already set, such as one loaded from a file, survives redefinition; only
        // an empty state takes the initial selection.
        if (states_[index].empty()) states_[index] = StateText(initially_selected);
    }
    descriptions_[index] = std::string(description);
    // A size given by the script is kept; otherwise the size starts at 0.
    if (!SizeIndexOf(name)) AppendSize(std::string(name), 0);
}

void ComponentModel::SetStateAt(std::size_t index, bool selected) {
    states_[index] = StateText(selected);
}

void ComponentModel::SetState(std::string_view name, bool selected) {
    if (const auto index = IndexOf(name)) SetStateAt(*index, selected);
}

void ComponentModel::SetSize(std::string_view name, std::int64_t bytes) {
    // Sizes are set only for defined components; an existing pair is updated in place.
    if (!Exists(name)) return;
    if (const auto pair = SizeIndexOf(name)) {
        sizes_[*pair].bytes = bytes;
    } else {
        AppendSize(std::string(name), bytes);
    }
}

void ComponentModel::SetChoice(std::string_view name, bool user_may_change) {
    // Unlocking needs no defined component, while locking needs one and adds no second entry for
    // the same name.
    if (user_may_change) {
        locked_.RemoveFirst(name);
    } else if (Exists(name) && !locked_.Contains(UpperCaseName(name))) {
        locked_.Append(std::string(name));
    }
}

void ComponentModel::SetVisibility(std::string_view name, bool visible) {
    if (visible) {
        hidden_.RemoveFirst(name);
    } else if (Exists(name) && !hidden_.Contains(UpperCaseName(name))) {
        hidden_.Append(std::string(name));
    }
}

void ComponentModel::Delete(std::string_view name) {
    // Deleting only lists the name: its entry and state remain, selection and both views skip it,
    // and Define removes it from the list again.
    if (Exists(name) && !deleted_.Contains(UpperCaseName(name))) {
        deleted_.Append(std::string(name));
    }
}

// ---- Queries ------------------------------------------------------------------------------

std::optional<std::size_t> ComponentModel::IndexOf(std::string_view name) const {
    const auto found = name_index_.find(UpperCaseName(name));
    // An index entry with no positions counts as absent.
    if (found == name_index_.end() || found->second.empty()) return std::nullopt;
    return found->second.front();
}

std::optional<std::size_t> ComponentModel::SizeIndexOf(std::string_view name) const {
    const auto found = size_index_.find(UpperCaseName(name));
    if (found == size_index_.end()) return std::nullopt;
    return found->second;
}

bool ComponentModel::ListedWithAncestors(const NameList& list, std::string_view name) {
    if (list.entries.empty()) return false;
    const std::string upper = UpperCaseName(name);
    // Every prefix that ends before a backslash is checked, then the whole name: for "A\B\C" that
    // is "A", then "A\B", then "A\B\C".
    for (std::size_t end = upper.find('\\'); end != std::string::npos;
         end = upper.find('\\', end + 1)) {
        if (list.Contains(std::string_view(upper).substr(0, end))) return true;
    }
    return list.Contains(upper);
}

bool ComponentModel::Exists(std::string_view name) const {
    return IndexOf(name).has_value();
}

bool ComponentModel::IsHiddenInTree(std::string_view name) const {
    return ListedWithAncestors(hidden_, name);
}

bool ComponentModel::IsLocked(std::string_view name) const {
    return ListedWithAncestors(locked_, name);
}

bool ComponentModel::IsSelectedAt(std::size_t index) const {
    // Being deleted overrides a true state.
    return VariableStore::Truth(states_[index]) && !deleted_.Contains(UpperCaseName(names_[index]));
}

bool ComponentModel::IsSelected(std::string_view name) const {
    const std::optional<std::size_t> index = IndexOf(name);
    return index && IsSelectedAt(*index);
}

std::int64_t ComponentModel::Size(std::string_view name) const {
    // A component that is not defined has size 0, even when the script gave a size for its name.
    if (!Exists(name)) return 0;
    const std::optional<std::size_t> pair = SizeIndexOf(name);
    return pair ? sizes_[*pair].bytes : 0;
}

std::string ComponentModel::Description(std::string_view name) const {
    const std::optional<std::size_t> index = IndexOf(name);
    return index ? descriptions_[*index] : std::string();
}

std::int64_t ComponentModel::SelectedSize() const {
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < names_.size(); ++i) {
        // Each selected position is counted, so a name defined at two positions adds its size
        // twice; the sum saturates instead of overflowing.
        if (IsSelectedAt(i)) sum = SaturatingAdd(sum, Size(names_[i]));
    }
    return sum;
}

std::int64_t ComponentModel::SpaceRequired() const {
    // The baseline is zeroed by Reset, and the result may be negative when it exceeds the selected
    // total.
    return SaturatingSubtract(SelectedSize(), baseline_);
}

ComponentLists ComponentModel::Lists() const {
    return {names_, states_, deleted_.entries, hidden_.entries, locked_.entries};
}

// ---- Tree ---------------------------------------------------------------------------------

ComponentTree ComponentModel::TreeContent() const {
    ComponentTree tree;
    // (parent node + 1, or 0 for the roots; upper-cased part) -> node
    std::map<std::pair<std::size_t, std::string>, std::size_t> lookup;
    const std::string predefined = UpperCaseName(kPredefinedComponent);
    for (std::size_t index = 0; index < names_.size(); ++index) {
        const std::string& name = names_[index];
        const std::string upper = UpperCaseName(name);
        // The hidden check includes ancestors, so a hidden "A" also hides "A\B".
        if (upper == predefined || deleted_.Contains(upper) || IsHiddenInTree(name)) continue;
        std::optional<std::size_t> parent;
        std::size_t start = 0;
        while (true) {
            const std::size_t end = name.find('\\', start);
            const std::size_t length = end == std::string::npos ? std::string::npos : end - start;
            // Offsetting the parent by one keeps roots (key 0) apart from the children of node 0.
            const auto key = std::make_pair(parent ? *parent + 1 : 0, upper.substr(start, length));
            // Shared prefixes share one node: "A\B" and "A\C" both hang under one "A", whose text
            // keeps the case of the name that created it.
            auto [found, added] = lookup.try_emplace(key, tree.nodes.size());
            if (added) {
                tree.nodes.push_back({name.substr(start, length), std::nullopt, false, parent, {}});
                (parent ? tree.nodes[*parent].children : tree.roots).push_back(found->second);
            }
            parent = found->second;
            if (end == std::string::npos) break;
            start = end + 1;
        }
        // The last part's node carries the component; a later duplicate name overwrites an earlier
        // one's index and check.
        tree.nodes[*parent].component = index;
        tree.nodes[*parent].checked = VariableStore::Truth(states_[index]);
    }
    return tree;
}

bool ComponentModel::TreeChoicesOffered(const ComponentTree& tree, std::size_t node) const {
    if (node >= tree.nodes.size()) return false;
    const std::optional<std::size_t> component = tree.nodes[node].component;
    // A lock on the component or on any ancestor withholds the choices, and so does a node without
    // a component.
    return component && *component < names_.size() && !IsLocked(names_[*component]);
}

void ComponentModel::ApplyTreeChoice(ComponentTree& tree, std::size_t node, TreeChoice choice) {
    if (!TreeChoicesOffered(tree, node)) return;
    const bool selected =
        choice == TreeChoice::kInstallWithSubcomponents || choice == TreeChoice::kInstallThisOnly;
    const bool subtree = choice == TreeChoice::kInstallWithSubcomponents ||
                         choice == TreeChoice::kDoNotInstallWithSubcomponents;
    // Path nodes without a component are left as they are.
    const auto set = [&](std::size_t at) {
        ComponentTreeNode& target = tree.nodes[at];
        if (!target.component || *target.component >= names_.size()) return;
        SetStateAt(*target.component, selected);
        target.checked = selected;
    };
    set(node);
    if (subtree) {
        // Depth first without recursion: a deep name must not exhaust the stack.
        std::vector<std::size_t> pending(tree.nodes[node].children.rbegin(),
                                         tree.nodes[node].children.rend());
        while (!pending.empty()) {
            const std::size_t at = pending.back();
            pending.pop_back();
            const std::optional<std::size_t> component = tree.nodes[at].component;
            // Skipping before the children are pushed leaves a locked node's whole subtree
            // untouched.
            if (component && *component < names_.size() && IsLocked(names_[*component])) continue;
            set(at);
            const std::vector<std::size_t>& children = tree.nodes[at].children;
            pending.insert(pending.end(), children.rbegin(), children.rend());
        }
    }
    if (selected) {
        // Selecting a node also selects every ancestor that carries a component.
        for (auto at = tree.nodes[node].parent; at; at = tree.nodes[*at].parent) set(*at);
    }
}

// ---- Check list ---------------------------------------------------------------------------

std::vector<CheckListItem> ComponentModel::CheckListContent() const {
    std::vector<CheckListItem> items;
    const std::string predefined = UpperCaseName(kPredefinedComponent);
    for (std::size_t index = 0; index < names_.size(); ++index) {
        const std::string& name = names_[index];
        // Only top-level names become items, and only the item's own name is checked for hidden,
        // not its ancestors.
        if (name.find('\\') != std::string::npos) continue;
        const std::string upper = UpperCaseName(name);
        if (upper == predefined || deleted_.Contains(upper) || hidden_.Contains(upper)) continue;
        items.push_back({name, index, VariableStore::Truth(states_[index])});
    }
    return items;
}

void ComponentModel::WriteBackCheckList(std::vector<CheckListItem>& items) {
    // The components of each top level, in definition order: an item's own component and its
    // descendants are exactly the components whose top level equals the item's text.
    std::unordered_map<std::string, std::vector<std::size_t>> by_top_level;
    for (std::size_t index = 0; index < names_.size(); ++index) {
        // "A", "A\B" and "a\C" all fall in group "A".
        by_top_level[UpperCaseName(TopLevelOf(names_[index]))].push_back(index);
    }
    for (CheckListItem& item : items) {
        const auto group = by_top_level.find(UpperCaseName(item.text));
        if (group == by_top_level.end()) continue;
        const bool mark = item.checked;
        for (const std::size_t index : group->second) {
            // Locked components keep their state. item.checked ends as the last component's state
            // in the group: with "A" checked and a locked, unselected "A\B", "A" is selected but
            // the item comes back unchecked.
            if (!IsLocked(names_[index])) SetStateAt(index, mark);
            item.checked = VariableStore::Truth(states_[index]);
        }
    }
}
