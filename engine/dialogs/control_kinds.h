#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "dialog_reader.h"

// The kinds of controls a wizard dialog may contain: the 38 classes a dialog file may use, plus
// the dialog window itself. Each kind has its property table (what the dialog file and the rules
// may set: Name, Tag, Hint, texts, items, states, positions, and the look).
//
// Only one kind derives from another among them: a TBitBtn is also a TButton.

enum class ControlKind {
    kLabel,
    kEdit,
    kMemo,
    kButton,
    kRzCheckBox,
    kRzRadioButton,
    kListBox,
    kComboBox,
    kGroupBox,
    kPanel,
    kBitBtn,
    kSpeedButton,
    kMaskEdit,
    kImage,
    kShape,
    kBevel,
    kStaticText,
    kGauge,
    kPageControl,
    kTabSheet,
    kRichEdit,
    kTrackBar,
    kProgressBar,
    kUpDown,
    kAnimate,
    kCheckListBox,
    kTreeView,
    kHTMLViewer,
    kFileListBox,
    kDirectoryListBox,
    kDriveComboBox,
    kFilterComboBox,
    kPTShellTree,
    kPTShellList,
    kPTShellCombo,
    kFlashFrame,
    kRzFormShape,
    kRzBmpButton,
    kForm,  // the dialog window itself; not a class of a child record
};

inline constexpr std::size_t kControlKindCount = 38;

struct ControlKindInfo {
    ControlKind kind;
    std::string_view class_name;
    // A window of its own (it can take the input focus and has a tab order); the others are
    // drawn by their parent.
    bool windowed;
};

// The 38 classes, in the order the dialog runtime lists them (the order of ControlKind).
std::span<const ControlKindInfo> ControlKinds();

const ControlKindInfo& KindInfo(ControlKind kind);
// The kind of a class name (ASCII letter case ignored), or nothing for an unknown class.
std::optional<ControlKind> KindOfClass(std::string_view class_name);
// The class name of a kind ("TPoolTemplate" for the dialog window).
std::string_view ClassNameOf(ControlKind kind);

// Whether a control of kind `kind` is a `base` by inheritance: the same kind, or a TBitBtn
// asked whether it is a TButton.
bool KindIs(ControlKind kind, ControlKind base);

// The property table of a kind, as the dialog file reader and the rules see it.
std::span<const PropertyInfo> KindProperties(ControlKind kind);
// The table of a sub-object property (Font, Lines, Items, Picture, Glyph, Brush, Pen, ...) of a
// control of this kind; empty for a name that is no sub-object of it.
std::span<const PropertyInfo> SubObjectProperties(ControlKind owner, std::string_view name);
