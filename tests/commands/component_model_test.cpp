// The component model on its own: definitions, the derived notions, sizes and the space
// required, the tree and its four choices, the check list and its write-back, and the text form
// of sizes.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "component_model.h"
#include "component_space.h"

namespace {

// The tree as text: one line per node, indented two blanks per level, "[x]" or "[ ]" for nodes
// that carry a component (with its index), nothing for pure path parts.
std::string Outline(const ComponentTree& tree) {
    // Builds the outline by a pre-order walk on an explicit stack of (node index, depth) pairs
    // instead of recursion, so the text lists parents before their children and siblings in their
    // stored order.
    std::string text;
    std::vector<std::pair<std::size_t, int>> pending;
    // Roots are pushed last to first so that the first root ends on top of the stack and is
    // printed first; with roots {a, b}, b is pushed, then a, and a pops first.
    for (auto root = tree.roots.rbegin(); root != tree.roots.rend(); ++root) {
        pending.push_back({*root, 0});
    }
    while (!pending.empty()) {
        const auto [at, depth] = pending.back();
        pending.pop_back();
        const ComponentTreeNode& node = tree.nodes[at];
        // Two blanks per level: a node at depth 2 starts with four blanks.
        text += std::string(static_cast<std::size_t>(depth) * 2, ' ');
        // Nodes without a component index are path parts, printed as bare text with no check box.
        if (node.component) {
            text += (node.checked ? "[x] " : "[ ] ") + node.text + " #" +
                    std::to_string(*node.component);
        } else {
            text += node.text;
        }
        text += "\n";
        // Children are pushed in reverse for the same reason as the roots, so they pop and print
        // in order.
        for (auto child = node.children.rbegin(); child != node.children.rend(); ++child) {
            pending.push_back({*child, depth + 1});
        }
    }
    return text;
}

// The node of a component in the tree.
std::size_t NodeOf(const ComponentTree& tree, std::size_t component) {
    // A linear scan; comparing the optional component index to a plain index is true only when the
    // node carries that exact component.
    for (std::size_t i = 0; i < tree.nodes.size(); ++i) {
        if (tree.nodes[i].component == component) return i;
    }
    // Marks the test as failed but still returns 0 so the caller can go on without a crash.
    ADD_FAILURE() << "no node for component " << component;
    return 0;
}

// Keeps the order of Names(), so expected lists in the tests follow definition order.
std::vector<std::string> SelectedNames(const ComponentModel& model) {
    std::vector<std::string> selected;
    for (const std::string& name : model.Names()) {
        if (model.IsSelected(name)) selected.push_back(name);
    }
    return selected;
}

TEST(ComponentModel, DefiningKeepsAnExistingStateAndUndeletes) {
    ComponentModel model;
    model.Reset({});
    model.Define("Docs", "first", true);
    // A lower-case spelling reaches the component defined as "Docs", so names match without regard
    // to case.
    model.SetState("docs", false);
    model.Delete("DOCS");
    EXPECT_FALSE(model.IsSelected("Docs"));
    model.Define("docs", "second", true);  // another spelling finds the same component
    EXPECT_EQ(model.Names(), std::vector<std::string>{"Docs"});
    EXPECT_EQ(model.States(), std::vector<std::string>{"FALSE"});  // kept, not re-initialised
    EXPECT_EQ(model.Deleted(), std::vector<std::string>{});
    EXPECT_EQ(model.Description("DOCS"), "second");
    // Reset with no script sizes leaves every component at size 0.
    EXPECT_EQ(model.Sizes(), (std::vector<ComponentModel::SizePair>{{"Docs", 0}}));
}

// ReplaceLists fills states missing from a shorter list with empty strings; Define sets its
// default only into such an empty state and leaves "FALSE" alone, while the undefined C keeps "".
TEST(ComponentModel, AnEmptyLoadedStateIsFilledByTheNextDefinition) {
    ComponentModel model;
    model.ReplaceLists({{"A", "B", "C"}, {"FALSE"}, {}, {}, {}});
    EXPECT_EQ(model.States(), (std::vector<std::string>{"FALSE", "", ""}));
    model.Define("A", "", true);
    model.Define("B", "", true);
    EXPECT_EQ(model.States(), (std::vector<std::string>{"FALSE", "TRUE", ""}));
}

// Each command names a component that was never defined, so every list, size and description must
// stay empty.
TEST(ComponentModel, CommandsOnMissingComponentsChangeNothing) {
    ComponentModel model;
    model.Reset({});
    model.SetState("Ghost", true);
    model.SetSize("Ghost", 5);
    model.SetChoice("Ghost", false);
    model.SetVisibility("Ghost", false);
    model.Delete("Ghost");
    EXPECT_EQ(model.Lists(), ComponentLists{});
    EXPECT_EQ(model.Sizes(), std::vector<ComponentModel::SizePair>{});
    EXPECT_EQ(model.Size("Ghost"), 0);
    EXPECT_EQ(model.Description("Ghost"), "");
}

// Hidden keeps the spelling given first; the second call differs only in case and finds it already
// listed.
TEST(ComponentModel, HiddenAndLockedFollowAncestorsAndListsHoldNamesOnce) {
    ComponentModel model;
    model.Reset({});
    for (const char* name : {"App", "App\\Help", "App\\Help\\Index", "Apps"}) {
        model.Define(name, "", true);
    }
    model.SetVisibility("app\\help", false);
    model.SetVisibility("App\\Help", false);  // already hidden itself: not listed twice
    model.SetChoice("App", false);
    EXPECT_EQ(model.Hidden(), std::vector<std::string>{"app\\help"});
    EXPECT_EQ(model.Locked(), std::vector<std::string>{"App"});

    EXPECT_FALSE(model.IsHiddenInTree("App"));
    EXPECT_TRUE(model.IsHiddenInTree("App\\Help\\Index"));
    EXPECT_TRUE(model.IsLocked("APP\\HELP"));
    // Descendants are matched by a backslash after the ancestor name, so "Apps" does not count as
    // under "App".
    EXPECT_FALSE(model.IsLocked("Apps"));  // a longer name is no descendant

    model.SetChoice("App\\Help", false);  // locked through its parent, but not itself
    EXPECT_EQ(model.Locked(), (std::vector<std::string>{"App", "App\\Help"}));
    // Unlocking by another spelling removes "App" from Locked, yet Index stays locked through its
    // locked parent App\Help.
    model.SetChoice("APP", true);
    EXPECT_EQ(model.Locked(), std::vector<std::string>{"App\\Help"});
    EXPECT_TRUE(model.IsLocked("App\\Help\\Index"));
    model.SetVisibility("App\\Help", true);
    EXPECT_FALSE(model.IsHiddenInTree("App\\Help\\Index"));
}

// Script size names are upper case and still match the components: 100 + 1000 + 20000 = 21100,
// with the unselected Tools not counted.
TEST(ComponentModel, SpaceRequiredCountsSelectedComponentsHiddenOrNot) {
    ComponentModel model;
    const ComponentSize script_sizes[] = {
        {"ZOND-PREDEF-COMPONENT", 100}, {"CORE", 1000}, {"EXTRA", 20000}, {"NOT-DEFINED", 7}};
    model.Reset(script_sizes);
    model.Define("ZOND-PREDEF-COMPONENT", "", true);
    model.Define("Core", "", true);
    model.Define("Extra", "", true);
    model.Define("Tools", "", false);
    model.SetVisibility("Core", false);  // hidden, still counted
    EXPECT_EQ(model.SpaceRequired(), 21100);
    model.Delete("Extra");  // deleted: not counted
    // Removing Extra leaves 100 + 1000 = 1100; the baseline of 3000 then gives 1100 − 3000 =
    // −1900.
    EXPECT_EQ(model.SpaceRequired(), 1100);
    EXPECT_EQ(model.Size("Not-Defined"), 0);  // a size pair without a component
    model.SetInstalledBaseline(3000);
    EXPECT_EQ(model.SpaceRequired(), -1900);
}

// kMax + kMax clamps to kMax, and kMax minus the baseline kMin would overflow upward, so it also
// clamps to kMax.
TEST(ComponentModel, SizesSaturateInsteadOfOverflowing) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    ComponentModel model;
    model.Reset({});
    model.Define("A", "", true);
    model.Define("B", "", true);
    model.SetSize("A", kMax);
    model.SetSize("B", kMax);
    EXPECT_EQ(model.SelectedSize(), kMax);
    model.SetInstalledBaseline(kMin);
    EXPECT_EQ(model.SpaceRequired(), kMax);
    // kMin + (−1) clamps to kMin, and subtracting the baseline kMax keeps it at kMin.
    model.SetSize("A", kMin);
    model.SetSize("B", -1);
    model.SetInstalledBaseline(kMax);
    EXPECT_EQ(model.SpaceRequired(), kMin);
}

// A component whose name is a number must not be taken for a size line, and a size equal to a
// name must not be taken for a name.
TEST(ComponentModel, SizeLookupsCompareNamesOnly) {
    ComponentModel model;
    const ComponentSize script_sizes[] = {{"BASE", 0}, {"0", 1024}};
    model.Reset(script_sizes);
    model.Define("Base", "", true);
    model.Define("0", "", true);
    model.Define("1024", "", true);
    model.SetSize("0", 5);
    // Only the pair named "0" takes the new size 5; "1024" gets a pair of its own with size 0
    // instead of matching the value 1024.
    EXPECT_EQ(model.Sizes(),
              (std::vector<ComponentModel::SizePair>{{"BASE", 0}, {"0", 5}, {"1024", 0}}));
    EXPECT_EQ(model.Size("Base"), 0);
    EXPECT_EQ(model.Size("0"), 5);
    EXPECT_EQ(model.Size("1024"), 0);
}

// The predefined component at index 0 is left out of the outline; "Main\Help" first creates a bare
// "Main" path node.
TEST(ComponentTree, AChildDefinedFirstMakesTheNodeItsParentTakesLater) {
    ComponentModel model;
    model.Reset({});
    model.Define("ZOND-PREDEF-COMPONENT", "", true);
    model.Define("Main\\Help", "", true);
    EXPECT_EQ(Outline(model.TreeContent()), "Main\n  [x] Help #1\n");
    // Defining "MAIN" later attaches component #2 to the existing node, which keeps its text
    // "Main".
    model.Define("MAIN", "", false);
    EXPECT_EQ(Outline(model.TreeContent()), "[ ] Main #2\n  [x] Help #1\n");
}

TEST(ComponentTree, LeavesOutDeletedAndHiddenBranches) {
    ComponentModel model;
    model.Reset({});
    for (const char* name : {"A", "A\\B", "A\\B\\C", "D", "E"}) model.Define(name, "", true);
    model.SetVisibility("A\\B", false);
    model.Delete("D");
    model.SetState("E", false);
    // Hiding A\B drops it and its child C, and deleting D drops it; E stays in the tree,
    // unchecked, with its index 4.
    EXPECT_EQ(Outline(model.TreeContent()), "[x] A #0\n[ ] E #4\n");
}

struct ChoiceCase {
    const char* what;
    TreeChoice choice;
    const char* node;                 // the component whose node is chosen
    std::vector<std::string> before;  // selected components before
    std::vector<std::string> after;   // selected components after
};

// The tree: Suite, Suite\Editor, Suite\Editor\Spell, Suite\Editor\Macros (locked), Suite\Viewer;
// Suite\Editor\Macros\Samples is locked through its parent.
const ChoiceCase kChoiceCases[] = {
    {"install with subcomponents selects the subtree and the ancestors, not locked nodes",
     TreeChoice::kInstallWithSubcomponents,
     "Suite\\Editor",
     {},
     {"Suite", "Suite\\Editor", "Suite\\Editor\\Spell"}},
    {"install this component only selects the ancestors too",
     TreeChoice::kInstallThisOnly,
     "Suite\\Editor\\Spell",
     {},
     {"Suite", "Suite\\Editor", "Suite\\Editor\\Spell"}},
    {"do not install with subcomponents leaves locked children as they were",
     TreeChoice::kDoNotInstallWithSubcomponents,
     "Suite",
     {"Suite", "Suite\\Editor", "Suite\\Editor\\Spell", "Suite\\Editor\\Macros",
      "Suite\\Editor\\Macros\\Samples", "Suite\\Viewer"},
     {"Suite\\Editor\\Macros", "Suite\\Editor\\Macros\\Samples"}},
    {"do not install this component only keeps children and ancestors",
     TreeChoice::kDoNotInstallThisOnly,
     "Suite\\Editor",
     {"Suite", "Suite\\Editor", "Suite\\Editor\\Spell"},
     {"Suite", "Suite\\Editor\\Spell"}},
};

// Each case starts from a fresh model: all six components unselected, then the case's starting
// states, then Macros locked, so Samples is locked through its parent.
TEST(ComponentTree, ChoicesChangeStatesAndCheckMarks) {
    for (const ChoiceCase& c : kChoiceCases) {
        ComponentModel model;
        model.Reset({});
        for (const char* name :
             {"Suite", "Suite\\Editor", "Suite\\Editor\\Spell", "Suite\\Editor\\Macros",
              "Suite\\Editor\\Macros\\Samples", "Suite\\Viewer"}) {
            model.Define(name, "", false);
        }
        for (const std::string& name : c.before) model.SetState(name, true);
        model.SetChoice("Suite\\Editor\\Macros", false);
        ComponentTree tree = model.TreeContent();
        // The component index of the chosen name is its position in Names(), which NodeOf then
        // maps to a tree node.
        const std::size_t index = static_cast<std::size_t>(
            std::find(model.Names().begin(), model.Names().end(), c.node) - model.Names().begin());
        model.ApplyTreeChoice(tree, NodeOf(tree, index), c.choice);
        EXPECT_EQ(SelectedNames(model), c.after) << c.what;
        // Every ancestor here is itself a component, so each node carries an index and its check
        // mark must agree with the model after the choice.
        for (const ComponentTreeNode& node : tree.nodes) {
            EXPECT_EQ(node.checked, model.IsSelected(model.Names()[*node.component]))
                << c.what << ": " << node.text;
        }
    }
}

// Group has no component of its own; choices are offered neither on it, nor on the locked Fixed,
// nor on an index past the last node.
TEST(ComponentTree, PathNodesPassChoicesThroughAndLockedNodesOfferNone) {
    ComponentModel model;
    model.Reset({});
    model.Define("Top", "", false);
    model.Define("Top\\Group\\Leaf", "", false);  // "Group" is a path part only
    model.Define("Fixed", "", false);
    model.SetChoice("Fixed", false);
    ComponentTree tree = model.TreeContent();
    const std::size_t group = tree.nodes[NodeOf(tree, 1)].parent.value();
    EXPECT_FALSE(model.TreeChoicesOffered(tree, group));
    EXPECT_FALSE(model.TreeChoicesOffered(tree, NodeOf(tree, 2)));
    EXPECT_FALSE(model.TreeChoicesOffered(tree, tree.nodes.size()));

    // A choice on the locked node leaves Fixed unselected.
    model.ApplyTreeChoice(tree, NodeOf(tree, 2), TreeChoice::kInstallThisOnly);
    EXPECT_FALSE(model.IsSelected("Fixed"));
    // Installing Top with subcomponents passes through the Group path node to Leaf, but Group
    // itself has nothing to check.
    model.ApplyTreeChoice(tree, NodeOf(tree, 0), TreeChoice::kInstallWithSubcomponents);
    EXPECT_EQ(SelectedNames(model), (std::vector<std::string>{"Top", "Top\\Group\\Leaf"}));
    EXPECT_FALSE(tree.nodes[group].checked);
    model.SetState("Top", false);
    // Installing only Leaf selects its ancestors, and Top is reached across the path node.
    model.ApplyTreeChoice(tree, NodeOf(tree, 1), TreeChoice::kInstallThisOnly);
    EXPECT_TRUE(model.IsSelected("Top"));  // reached through the path node
}

// The name has 20001 segments, and "L" shares the first node, so the tree holds 20001 nodes; the
// choice must reach the deepest one.
TEST(ComponentTree, AVeryDeepNameNeedsNoDeepRecursion) {
    std::string name = "L";
    for (int level = 0; level < 20000; ++level) name += "\\L";
    ComponentModel model;
    model.Reset({});
    model.Define("L", "", false);
    model.Define(name, "", false);
    ComponentTree tree = model.TreeContent();
    ASSERT_EQ(tree.nodes.size(), 20001u);
    model.ApplyTreeChoice(tree, NodeOf(tree, 0), TreeChoice::kInstallWithSubcomponents);
    EXPECT_TRUE(model.IsSelected(name));
}

// The list holds only names without a backslash; the predefined component, the hidden C and the
// deleted D are left out, while A stays even though A\Sub is hidden.
TEST(CheckList, ShowsTopLevelComponentsThatAreNotDeletedOrThemselvesHidden) {
    ComponentModel model;
    model.Reset({});
    for (const char* name : {"ZOND-PREDEF-COMPONENT", "A", "A\\Sub", "B", "C", "D", "C\\Sub"}) {
        model.Define(name, "", true);
    }
    model.SetState("B", false);
    model.SetVisibility("C", false);
    model.Delete("D");
    model.SetVisibility("A\\Sub", false);
    const std::vector<CheckListItem> items = model.CheckListContent();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].text, "A");
    EXPECT_EQ(items[0].component, 1u);
    EXPECT_TRUE(items[0].checked);
    EXPECT_EQ(items[1].text, "B");
    EXPECT_FALSE(items[1].checked);
}

TEST(CheckList, WriteBackChangesTheItemAndItsDescendantsOnly) {
    ComponentModel model;
    model.Reset({});
    // "Toolset" shares a prefix with "Tools" but is not its descendant, so unchecking Tools must
    // not touch it.
    for (const char* name : {"Tools", "Toolset", "Toolset\\Extra", "Tools\\Lint", "Tools\\Fmt"}) {
        model.Define(name, "", true);
    }
    model.SetChoice("Tools\\Fmt", false);
    std::vector<CheckListItem> items = model.CheckListContent();
    ASSERT_EQ(items[0].text, "Tools");
    items[0].checked = false;
    // Write-back clears Tools and Tools\Lint, while the locked Tools\Fmt keeps TRUE.
    model.WriteBackCheckList(items);
    EXPECT_EQ(SelectedNames(model),
              (std::vector<std::string>{"Toolset", "Toolset\\Extra", "Tools\\Fmt"}));
    // The item shows the state of the last component that matched it: the locked one.
    EXPECT_TRUE(items[0].checked);
    EXPECT_TRUE(items[1].checked);
}

struct FormatCase {
    std::int64_t bytes;
    const char* text;
};

// Sizes below 1048576 show in bytes and below 1073741824 in KB, with the value truncated:
// 123456789 / 1024 = 120563.3, so 120,563 KB; 5000000000 / 1048576 = 4768.4, so 4,768 MB. Negative
// values stay in bytes.
const FormatCase kFormatCases[] = {
    {0, "0 bytes"},
    {999, "999 bytes"},
    {1000, "1,000 bytes"},
    {1048575, "1,048,575 bytes"},
    {1048576, "1,024 KB"},
    {123456789, "120,563 KB"},
    {1073741823, "1,048,575 KB"},
    {1073741824, "1,024 MB"},
    {5000000000, "4,768 MB"},
    {-2048, "-2,048 bytes"},
    {-1, "-1 bytes"},
    {-123456789, "-123,456,789 bytes"},
    {std::numeric_limits<std::int64_t>::max(), "8,796,093,022,207 MB"},
    {std::numeric_limits<std::int64_t>::min(), "-9,223,372,036,854,775,808 bytes"},
};

TEST(FormattedSize, GroupsDigitsAndChoosesTheUnit) {
    for (const FormatCase& c : kFormatCases) {
        EXPECT_EQ(FormattedSize(c.bytes, SizeUnitWords{}), c.text) << c.bytes;
    }
    // Words passed in replace the default unit names without changing the thresholds.
    EXPECT_EQ(FormattedSize(2048 * 1024, {"Bytes", "Ko", "Mo"}), "2,048 Ko");
}

TEST(FormattedSize, AMaintenanceRunThatRemovesAComponentShowsANegativeCount) {
    ComponentModel model;
    model.Reset({});
    model.Define("Kept", "", true);
    model.Define("Removed", "", false);
    model.SetSize("Kept", 1024);
    model.SetSize("Removed", 2048);
    model.SetInstalledBaseline(3072);
    // Only Kept is selected: 1024 − 3072 = −2048, which is negative and so shown in bytes.
    EXPECT_EQ(FormattedSize(model.SpaceRequired(), SizeUnitWords{}), "-2,048 bytes");
}

}  // namespace
