/*
 * Builds the component pop-up menu's items and applies a chosen item to a component tree.
 * RememberNode must be called with the clicked node before ApplyChoice runs. ApplyChoice changes
 * the model through ApplyTreeChoice on a fresh copy of its tree content, then sets every component
 * node's icons from the resulting checked states.
 */
#include "image_list_pool.h"

#include "dialog_control.h"
#include "translations.h"

// Only the first four items are visible. The two hidden ones keep fixed English captions, and the
// separator has no picture and no choice.
TImageListPool::TImageListPool(const Translations& translations)
    : items_{{
          {"InstallComponentOnly1",
           translations.Message("Will be &installed on local hard drive"), true, 4,
           TreeChoice::kInstallThisOnly},
          {"InstallComponentwithSubComponents1",
           translations.Message("&Entire feature will be installed on local hard drive"), true, 5,
           TreeChoice::kInstallWithSubcomponents},
          {"N1", "-", true, -1, std::nullopt},
          {"Entirefeaturewillbeunavailable1",
           translations.Message("Entire feature will be &unavailable"), true, 2,
           TreeChoice::kDoNotInstallWithSubcomponents},
          {"DoNotInstallComponentOnly1", "Do Not Install Component &Only", false, 2,
           TreeChoice::kDoNotInstallThisOnly},
          {"DoNotInstallComponentorSubComponents1", "Do &Not Install Component or Sub Components",
           false, 3, TreeChoice::kDoNotInstallWithSubcomponents},
      }} {}

bool TImageListPool::ApplyChoice(std::size_t item, DialogControl& tree,
                                 ComponentModel& model) const {
    if (!node_ || item >= items_.size() || !items_[item].choice) return false;
    // The tree was filled from the model's tree content node by node, so node i of the control
    // is node i of the content while the components stay as they were.
    ComponentTree content = model.TreeContent();
    // A node count that differs from the control's means the tree no longer matches the model, so
    // nothing is changed.
    if (content.nodes.size() != tree.Nodes().size() || *node_ >= content.nodes.size()) {
        return false;
    }
    model.ApplyTreeChoice(content, *node_, *items_[item].choice);
    for (std::size_t i = 0; i < content.nodes.size(); ++i) {
        // Nodes without a component keep their icons.
        if (!content.nodes[i].component) continue;
        const int image = content.nodes[i].checked ? 1 : 0;
        tree.UpdateNode(i, [image](TreeNode& node) {
            node.image_index = image;
            node.selected_index = image;
        });
    }
    return true;
}
