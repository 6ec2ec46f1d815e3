#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "script_image.h"

// The component model: the setup's components as one shared set of ordered text lists, alive for
// the whole run. Commands (component_commands.h), the component dialogs and the instance data
// read and change it, one at a time on the script's thread, so it has no lock of its own.
//
// Lists:
//   names         component names as defined; the position is the component's index
//   states        "TRUE" or "FALSE" (any text when loaded), parallel to names; an empty state
//                 is filled in by the next Define of the component
//   descriptions  parallel to names
//   sizes         pairs of a name and its size in bytes, in insertion order; may hold names
//                 that are not (yet) components; filled first from the script's sizes
//   deleted, hidden, locked   names, in insertion order
// and one signed 64-bit number, the installed baseline: 0 for a new installation, in
// maintenance the size of the selection loaded with the instance data.
//
// Names are compared ignoring the case of A to Z only. A backslash separates levels: "A\B" is the
// child B of A, and every name up to a backslash is an ancestor.
//
// Derived notions: a component *exists* when its name is in the names list; it is *hidden in the
// tree* when it or an ancestor is in the hidden list, *locked* when it or an ancestor is in the
// locked list; it is *selected* when it exists, is not deleted and its state is true (*truth*:
// "TRUE" in any case, or "-1"). A name that occurs more than once in the names list (possible
// only through loaded lists) is answered for its first position.
//
// Sums of sizes saturate at the limits of the 64-bit range instead of overflowing.

// The component that stands for the part of the product that belongs to no user component:
// defined, selected, at the start of a new installation; never shown, but its size counts.
inline constexpr std::string_view kPredefinedComponent = "ZOND-PREDEF-COMPONENT";

// The five lists that the selection file and the instance data carry.
struct ComponentLists {
    std::vector<std::string> names;
    std::vector<std::string> states;
    std::vector<std::string> deleted;
    std::vector<std::string> hidden;
    std::vector<std::string> locked;

    bool operator==(const ComponentLists&) const = default;
};

// One node of the component tree. Nodes made only as path parts of a longer name carry no
// component; a node carrying one shows its state (checked when the state is true).
struct ComponentTreeNode {
    std::string text;                      // the name part
    std::optional<std::size_t> component;  // index in the names list
    bool checked = false;
    std::optional<std::size_t> parent;  // index in ComponentTree::nodes
    std::vector<std::size_t> children;  // indexes in ComponentTree::nodes, in order
};

// The tree content: nodes in creation order; roots are the top-level nodes in order.
struct ComponentTree {
    std::vector<ComponentTreeNode> nodes;
    std::vector<std::size_t> roots;
};

// The four choices offered for a tree node whose component is not locked.
enum class TreeChoice {
    kInstallWithSubcomponents,
    kInstallThisOnly,
    kDoNotInstallWithSubcomponents,
    kDoNotInstallThisOnly,
};

// One item of the check list of top-level components.
struct CheckListItem {
    std::string text;       // the component name
    std::size_t component;  // index in the names list
    bool checked = false;
};

class ComponentModel {
  public:
    // ---- Lifecycle ----

    // Empties every list, sets the baseline to 0 and fills the sizes list from the script's
    // component-size section (the start of a run; a new installation).
    void Reset(std::span<const ComponentSize> script_sizes);
    // Replaces the five lists as a whole (loading the instance data). States are cut or padded
    // with empty entries to the length of the names list; descriptions are emptied; the sizes
    // and the baseline stay.
    void ReplaceLists(ComponentLists lists);
    // Load Feature Selections: for each loaded name in order, every component equal to it takes
    // the loaded state at the same position; the deleted, hidden and locked lists are replaced
    // by those given (a list not given stays). Loaded names that are not components are ignored.
    // The loaded states must cover the loaded names (the caller checks: a short states section
    // is an error of the file).
    void ApplyLoadedStates(const std::vector<std::string>& names,
                           const std::vector<std::string>& states);
    void ReplaceDeleted(std::vector<std::string> names);
    void ReplaceHidden(std::vector<std::string> names);
    void ReplaceLocked(std::vector<std::string> names);

    std::int64_t InstalledBaseline() const { return baseline_; }
    void SetInstalledBaseline(std::int64_t bytes) { baseline_ = bytes; }

    // ---- The commands' operations ----

    // Define Component: defines N or, when it exists, undeletes it, sets its description, adds
    // a size pair (N, 0) when N has none and fills an empty state; an existing non-empty state
    // is kept (a loaded or user-made selection survives a second definition).
    void Define(std::string_view name, std::string_view description, bool initially_selected);
    // The state of an existing component; children keep theirs.
    void SetState(std::string_view name, bool selected);
    // The size of an existing component: the first size pair whose name equals it is changed,
    // or a pair appended.
    void SetSize(std::string_view name, std::int64_t bytes);
    // true: removes the first locked entry equal to the name. false: locks an existing
    // component that is not itself locked.
    void SetChoice(std::string_view name, bool user_may_change);
    // true: removes the first hidden entry equal to the name. false: hides an existing
    // component that is not itself hidden.
    void SetVisibility(std::string_view name, bool visible);
    // Marks an existing component deleted (once).
    void Delete(std::string_view name);

    // ---- Queries ----

    bool Exists(std::string_view name) const;
    bool IsHiddenInTree(std::string_view name) const;
    bool IsLocked(std::string_view name) const;
    bool IsSelected(std::string_view name) const;
    // The size recorded for the name; 0 when the component does not exist or has no size pair.
    std::int64_t Size(std::string_view name) const;
    // The description; empty when the component does not exist or has none.
    std::string Description(std::string_view name) const;
    // The sum of the sizes of the selected components (the baseline is not taken off).
    std::int64_t SelectedSize() const;
    // The space required: SelectedSize() minus the installed baseline; may be negative.
    std::int64_t SpaceRequired() const;

    // The lists as they are.
    const std::vector<std::string>& Names() const { return names_; }
    const std::vector<std::string>& States() const { return states_; }
    const std::vector<std::string>& Descriptions() const { return descriptions_; }
    const std::vector<std::string>& Deleted() const { return deleted_.entries; }
    const std::vector<std::string>& Hidden() const { return hidden_.entries; }
    const std::vector<std::string>& Locked() const { return locked_.entries; }
    ComponentLists Lists() const;
    struct SizePair {
        std::string name;
        std::int64_t bytes = 0;
        bool operator==(const SizePair&) const = default;
    };
    const std::vector<SizePair>& Sizes() const { return sizes_; }

    // ---- Dialog contents ----

    // The visible components as a tree: the names list in order, leaving out the predefined
    // component, deleted components and components hidden in the tree. Each name is split at
    // backslashes; each part finds its node (ignoring case) among the roots or the children of
    // the previous part's node, or makes it at the end. The last part's node carries the
    // component and its state; a component defined after its child takes the node that the
    // child's path made.
    ComponentTree TreeContent() const;
    // Whether the tree choices are offered for a node: it carries a component that is not
    // locked.
    bool TreeChoicesOffered(const ComponentTree& tree, std::size_t node) const;
    // Applies a tree choice to the node's component and the tree's check marks:
    //   install with subcomponents: the node selected, then every child whose component is not
    //     locked with its subtree, then every ancestor;
    //   install this component only: the node and every ancestor selected;
    //   do not install with subcomponents: the node unselected, then every child whose
    //     component is not locked with its subtree;
    //   do not install this component only: the node unselected.
    // Nodes without a component are passed through unchanged. Nothing when the choices are not
    // offered for the node.
    void ApplyTreeChoice(ComponentTree& tree, std::size_t node, TreeChoice choice);

    // The check list: top-level components (no backslash) in definition order, leaving out the
    // predefined component, deleted components and those themselves hidden.
    std::vector<CheckListItem> CheckListContent() const;
    // Writes the check marks back: for each item in order, every component that is the item's
    // component or a descendant of it (name + "\"), in definition order, takes the item's mark
    // as its state unless it is locked, and the item then shows that component's state. (Only
    // the component and its descendants match: a component Toolset is not changed by an item
    // Tools.)
    void WriteBackCheckList(std::vector<CheckListItem>& items);

  private:
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>{}(text);
        }
    };
    // A list of names with a count of each (upper-cased) name, for membership in constant time.
    struct NameList {
        std::vector<std::string> entries;
        std::unordered_map<std::string, std::size_t, TextHash, std::equal_to<>> counts;

        bool Contains(std::string_view upper_name) const;
        void Append(std::string name);
        void RemoveFirst(std::string_view name);
        void Replace(std::vector<std::string> names);
        void Clear();
    };

    std::optional<std::size_t> IndexOf(std::string_view name) const;
    std::optional<std::size_t> SizeIndexOf(std::string_view name) const;
    // Whether the name or one of its ancestors is in the list.
    static bool ListedWithAncestors(const NameList& list, std::string_view name);
    bool IsSelectedAt(std::size_t index) const;
    void AppendName(std::string name, std::string state);
    void AppendSize(std::string name, std::int64_t bytes);
    void SetStateAt(std::size_t index, bool selected);
    void RebuildNameIndex();

    std::vector<std::string> names_;
    std::vector<std::string> states_;
    std::vector<std::string> descriptions_;
    std::vector<SizePair> sizes_;
    NameList deleted_;
    NameList hidden_;
    NameList locked_;
    std::int64_t baseline_ = 0;

    // Upper-cased name -> positions in the names list, in order.
    std::unordered_map<std::string, std::vector<std::size_t>> name_index_;
    // Upper-cased name -> position of its first pair in the sizes list.
    std::unordered_map<std::string, std::size_t> size_index_;
};

// The sum and difference of two byte counts, held at the limits of the 64-bit range.
std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b);
std::int64_t SaturatingSubtract(std::int64_t a, std::int64_t b);
