// Fuzz target over the selection-file reader and what loading does with its result: whatever
// the bytes, the read ends, the loaded lists and values go into a component model and a store
// without a fault, and what was read is written and read back unchanged.
//
// Built as a libFuzzer program with QOR_LIBFUZZER, otherwise run by fuzz_driver over the seeds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "component_model.h"
#include "progress.h"
#include "selection_file.h"
#include "variable_store.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const SelectionFileRead read = ReadSelectionFile(text);
    Check(read.lists_ended <= 5 && read.value_lines <= 4);

    // Load Feature Selections over a model with components of its own.
    ComponentModel model;
    model.Reset({});
    model.Define("Core", "", true);
    model.Define("Core\\Part", "", false);
    if (!read.file.lists.names.empty()) model.Define(read.file.lists.names.front(), "", true);
    const ComponentLists& lists = read.file.lists;
    if (lists.states.size() >= lists.names.size()) {
        model.ApplyLoadedStates(lists.names, lists.states);
        model.ReplaceDeleted(lists.deleted);
        model.ReplaceHidden(lists.hidden);
        model.ReplaceLocked(lists.locked);
    }
    ProgressState flags;
    VariableStore store(flags);
    std::string platform = "Win32";
    RestoreSelectionValues(read, store, platform);
    Check(platform == "Win32" || platform == "ia64" || platform == "x64");

    // The instance data's way: the lists replace the model.
    ComponentModel replaced;
    replaced.Reset({});
    replaced.ReplaceLists(lists);
    Check(replaced.States().size() == replaced.Names().size());
    ComponentTree tree = replaced.TreeContent();
    for (std::size_t node = 0; node < tree.nodes.size(); ++node) {
        replaced.ApplyTreeChoice(tree, node, TreeChoice::kInstallWithSubcomponents);
    }
    std::vector<CheckListItem> items = replaced.CheckListContent();
    replaced.WriteBackCheckList(items);
    (void)replaced.SpaceRequired();

    // What was read survives writing and reading again.
    Check(ReadSelectionFile(SelectionFileText(read.file)).file == read.file);
    return 0;
}
