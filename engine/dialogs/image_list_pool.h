#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "component_model.h"

class DialogControl;
class Translations;

// The process's one form of pictures and the component pop-up menu (TImageListPool): an image
// list of six pictures of 32 by 16 pixels (0 component not installed, 1 installed, 2 to 5 menu
// pictures; drawn by the platform layer), and the menu that a click on the icon of a component
// tree's node opens. Made by InitDialogs, destroyed by FreeDialogs.

inline constexpr int kPoolImageWidth = 32;
inline constexpr int kPoolImageHeight = 16;
inline constexpr int kPoolImageCount = 6;

struct ComponentMenuItem {
    std::string_view name;
    std::string caption;  // "-" for the separator
    bool visible = true;
    int picture = -1;                  // index in the image list; -1 none
    std::optional<TreeChoice> choice;  // nothing for the separator
};

class TImageListPool {
  public:
    // Captions of the first, second and fourth item are engine messages.
    explicit TImageListPool(const Translations& translations);

    const std::array<ComponentMenuItem, 6>& Items() const { return items_; }

    // The node whose icon was clicked, until the menu has closed.
    void RememberNode(std::size_t node) { node_ = node; }
    std::optional<std::size_t> RememberedNode() const { return node_; }
    void ForgetNode() { node_.reset(); }

    // Applies the chosen item to the remembered node of a component tree: the component states
    // as the tree choice says, and the image and selected-image index (1 selected, 0 not) of
    // every node that carries a component. False when nothing was applied (no node remembered,
    // a separator, or a tree that no longer shows the model's components).
    bool ApplyChoice(std::size_t item, DialogControl& tree, ComponentModel& model) const;

  private:
    std::array<ComponentMenuItem, 6> items_;
    std::optional<std::size_t> node_;
};
