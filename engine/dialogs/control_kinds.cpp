/*
 * Describes which properties each dialog control kind accepts, built from shared property groups.
 * KindTables lists each kind with its class name, a windowed flag and its own groups. FlatTables
 * expands these once into one property row per kind: the common properties first, then the
 * windowed ones, then the groups, with no name repeated. The form is the exception: its row is
 * kForm alone. ControlKinds, KindInfo, KindOfClass and ClassNameOf answer questions about kinds
 * and class names, while SubObjectProperties gives the properties of nested objects such as Font
 * or Lines.
 */
#include "control_kinds.h"

#include <vector>

#include "ascii_case.h"

namespace {

using T = PropertyType;
using Names = std::span<const std::string_view>;

// ---- Enumeration and set names, in the order of their values ---------------------------------

constexpr std::string_view kAlign[] = {"alNone",  "alTop",    "alBottom", "alLeft",
                                       "alRight", "alClient", "alCustom"};
// The set of kCommon's Anchors property, which every kind except the form has.
constexpr std::string_view kAnchors[] = {"akLeft", "akTop", "akRight", "akBottom"};
// Shared by the Alignment properties of labels, check boxes, radio buttons, panels, static text
// and the lines editors.
constexpr std::string_view kAlignment[] = {"taLeftJustify", "taRightJustify", "taCenter"};
constexpr std::string_view kTextLayout[] = {"tlTop", "tlCenter", "tlBottom"};
// Used by edits, lists, panels, gauges, tree views and the HTML viewer. The form has its own list
// with the same first two names, so a name resolves only within the list its property points to.
constexpr std::string_view kBorderStyle[] = {"bsNone", "bsSingle"};
constexpr std::string_view kFormBorderStyle[] = {"bsNone",   "bsSingle",     "bsSizeable",
                                                 "bsDialog", "bsToolWindow", "bsSizeToolWin"};
// The set of the form's BorderIcons.
constexpr std::string_view kBorderIcons[] = {"biSystemMenu", "biMinimize", "biMaximize", "biHelp"};
// The form's Position values.
constexpr std::string_view kFormPosition[] = {
    "poDesigned",     "poDefault",       "poDefaultPosOnly", "poDefaultSizeOnly",
    "poScreenCenter", "poDesktopCenter", "poMainFormCenter", "poOwnerFormCenter"};
constexpr std::string_view kFormStyle[] = {"fsNormal", "fsMDIChild", "fsMDIForm", "fsStayOnTop"};
constexpr std::string_view kWindowState[] = {"wsNormal", "wsMinimized", "wsMaximized"};
// Shared by the CharCase of text edits and combo boxes.
constexpr std::string_view kCharCase[] = {"ecNormal", "ecUpperCase", "ecLowerCase"};
// Shared by the memo family and the HTML viewer.
constexpr std::string_view kScrollBars[] = {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"};
// Each Style list belongs to one kind, so "csSimple" is valid only for a combo box and "lbVirtual"
// only for a list box.
constexpr std::string_view kComboStyle[] = {"csDropDown", "csSimple", "csDropDownList",
                                            "csOwnerDrawFixed", "csOwnerDrawVariable"};
constexpr std::string_view kListStyle[] = {"lbStandard", "lbOwnerDrawFixed", "lbOwnerDrawVariable",
                                           "lbVirtual", "lbVirtualOwnerDraw"};
constexpr std::string_view kCheckState[] = {"cbUnchecked", "cbChecked", "cbGrayed"};
// The set of Style in the Font sub-object.
constexpr std::string_view kFontStyle[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};
constexpr std::string_view kFontPitch[] = {"fpDefault", "fpVariable", "fpFixed"};
// Used by both BevelInner and BevelOuter of a panel.
constexpr std::string_view kPanelBevel[] = {"bvNone", "bvLowered", "bvRaised", "bvSpace"};
// The bevel's names start with "bs" like the border, brush and bevel-style lists, which is why
// each property carries its own list.
constexpr std::string_view kBevelShape[] = {
    "bsBox", "bsFrame", "bsTopLine", "bsBottomLine", "bsLeftLine", "bsRightLine", "bsSpacer"};
constexpr std::string_view kBevelStyle[] = {"bsLowered", "bsRaised"};
constexpr std::string_view kShapeType[] = {"stRectangle",   "stSquare",  "stRoundRect",
                                           "stRoundSquare", "stEllipse", "stCircle"};
// The brush's Style, reached through a shape's Brush sub-object.
constexpr std::string_view kBrushStyle[] = {"bsSolid",    "bsClear",     "bsHorizontal",
                                            "bsVertical", "bsFDiagonal", "bsBDiagonal",
                                            "bsCross",    "bsDiagCross"};
// The pen's Style, reached through a shape's Pen sub-object.
constexpr std::string_view kPenStyle[] = {"psSolid",      "psDash",  "psDot",        "psDashDot",
                                          "psDashDotDot", "psClear", "psInsideFrame"};
// The Kind of a bit button.
constexpr std::string_view kBitBtnKind[] = {"bkCustom", "bkOK",     "bkCancel", "bkHelp",
                                            "bkYes",    "bkNo",     "bkClose",  "bkAbort",
                                            "bkRetry",  "bkIgnore", "bkAll"};
constexpr std::string_view kButtonLayout[] = {"blGlyphLeft", "blGlyphRight", "blGlyphTop",
                                              "blGlyphBottom"};
// Only static text uses these border names; other kinds use kBorderStyle.
constexpr std::string_view kStaticBorder[] = {"sbsNone", "sbsSingle", "sbsSunken"};
// The Kind of a gauge.
constexpr std::string_view kGaugeKind[] = {"gkText", "gkHorizontalBar", "gkVerticalBar", "gkPie",
                                           "gkNeedle"};
constexpr std::string_view kTabPosition[] = {"tpTop", "tpBottom", "tpLeft", "tpRight"};
// The Orientation lists of the track bar, the progress bar and the up-down control are separate,
// each with its own prefix.
constexpr std::string_view kTrackOrientation[] = {"trHorizontal", "trVertical"};
constexpr std::string_view kTickStyle[] = {"tsNone", "tsAuto", "tsManual"};
constexpr std::string_view kTickMarks[] = {"tmBottomRight", "tmTopLeft", "tmBoth"};
constexpr std::string_view kProgressOrientation[] = {"pbHorizontal", "pbVertical"};
constexpr std::string_view kUpDownOrientation[] = {"udHorizontal", "udVertical"};
constexpr std::string_view kUpDownAlign[] = {"udLeft", "udRight"};
// The CommonAVI values of an animation control.
constexpr std::string_view kCommonAvi[] = {"aviNone",         "aviFindFolder",   "aviFindFile",
                                           "aviFindComputer", "aviCopyFiles",    "aviCopyFile",
                                           "aviRecycleFile",  "aviEmptyRecycle", "aviDeleteFile"};
// The set of a file list box's FileType property.
constexpr std::string_view kFileType[] = {"ftReadOnly",  "ftHidden",  "ftSystem", "ftVolumeID",
                                          "ftDirectory", "ftArchive", "ftNormal"};
// The drive combo box's TextCase.
constexpr std::string_view kTextCase[] = {"tcLowerCase", "tcUpperCase"};

// ---- Sub-objects --------------------------------------------------------------------------------

constexpr PropertyInfo kFont[] = {
    {"Charset", T::Integer},
    {"Color", T::Color},
    {"Height", T::Integer},
    {"Name", T::Text},
    {"Pitch", T::Enumeration, kFontPitch},
    {"Size", T::Integer},
    {"Style", T::Set, kFontStyle},
};
// The table of a Lines object, and of Items for every kind except the tree view.
constexpr PropertyInfo kStrings[] = {{"Strings", T::Strings}};
// The table of a Picture object.
constexpr PropertyInfo kPicture[] = {{"Data", T::Picture}};
// The table of Glyph, Icon and a tree view's Items, each a single binary value.
constexpr PropertyInfo kBinaryData[] = {{"Data", T::Binary}};
// The table of a shape's Brush.
constexpr PropertyInfo kBrush[] = {{"Color", T::Color}, {"Style", T::Enumeration, kBrushStyle}};
constexpr PropertyInfo kPen[] = {
    {"Color", T::Color}, {"Style", T::Enumeration, kPenStyle}, {"Width", T::Integer}};
// The table of Constraints, which kCommon and kForm both declare.
constexpr PropertyInfo kConstraints[] = {{"MaxHeight", T::Integer},
                                         {"MaxWidth", T::Integer},
                                         {"MinHeight", T::Integer},
                                         {"MinWidth", T::Integer}};

// ---- Properties shared by kinds -----------------------------------------------------------------

// Every control: position, identity, the look.
constexpr PropertyInfo kCommon[] = {
    {"Left", T::Integer},          {"Top", T::Integer},
    {"Width", T::Integer},         {"Height", T::Integer},
    {"Tag", T::Integer},           {"Hint", T::Text},
    {"ShowHint", T::Boolean},      {"ParentShowHint", T::Boolean},
    {"Visible", T::Boolean},       {"Enabled", T::Boolean},
    {"Cursor", T::Cursor},         {"Align", T::Enumeration, kAlign},
    {"Anchors", T::Set, kAnchors}, {"Font", T::Object},
    {"ParentFont", T::Boolean},    {"Color", T::Color},
    {"ParentColor", T::Boolean},   {"HelpContext", T::Integer},
    {"Constraints", T::Object},
};
// Controls with a window of their own.
constexpr PropertyInfo kWindowed[] = {{"TabOrder", T::Integer},
                                      {"TabStop", T::Boolean},
                                      {"Ctl3D", T::Boolean},
                                      {"ParentCtl3D", T::Boolean}};

// Only the group box uses this group on its own.
constexpr PropertyInfo kCaption[] = {{"Caption", T::Text}};
// Shared by the edit and the mask edit; the mask edit adds EditMask after it.
constexpr PropertyInfo kTextEdit[] = {{"Text", T::Text},
                                      {"MaxLength", T::Integer},
                                      {"ReadOnly", T::Boolean},
                                      {"PasswordChar", T::Text},
                                      {"CharCase", T::Enumeration, kCharCase},
                                      {"AutoSelect", T::Boolean},
                                      {"AutoSize", T::Boolean},
                                      {"BorderStyle", T::Enumeration, kBorderStyle}};
// Shared by the memo and the rich edit. Lines is an object whose properties come from kStrings.
constexpr PropertyInfo kLinesEdit[] = {{"Lines", T::Object},
                                       {"ReadOnly", T::Boolean},
                                       {"MaxLength", T::Integer},
                                       {"ScrollBars", T::Enumeration, kScrollBars},
                                       {"WordWrap", T::Boolean},
                                       {"WantReturns", T::Boolean},
                                       {"WantTabs", T::Boolean},
                                       {"Alignment", T::Enumeration, kAlignment},
                                       {"BorderStyle", T::Enumeration, kBorderStyle}};
// The list part shared by the list box, the combo box and the check list box, which each add their
// own group after it.
constexpr PropertyInfo kItemList[] = {{"Items", T::Object},
                                      {"ItemIndex", T::Integer},
                                      {"ItemHeight", T::Integer},
                                      {"Sorted", T::Boolean},
                                      {"Columns", T::Integer},
                                      {"IntegralHeight", T::Boolean},
                                      {"BorderStyle", T::Enumeration, kBorderStyle}};
// Shared by the button and the bit button.
constexpr PropertyInfo kPushButton[] = {{"Caption", T::Text},
                                        {"Default", T::Boolean},
                                        {"Cancel", T::Boolean},
                                        {"ModalResult", T::Integer}};
// Shared by the bit button and the speed button. The Glyph object's table is kBinaryData.
constexpr PropertyInfo kGlyphButton[] = {{"Glyph", T::Object},
                                         {"Layout", T::Enumeration, kButtonLayout},
                                         {"Margin", T::Integer},
                                         {"Spacing", T::Integer},
                                         {"NumGlyphs", T::Integer}};
// The Min, Max and Position shared by the track bar, the progress bar and the up-down control.
constexpr PropertyInfo kRange[] = {
    {"Min", T::Integer}, {"Max", T::Integer}, {"Position", T::Integer}};
// Shared by the file list box and the directory list box.
constexpr PropertyInfo kFolderList[] = {{"Directory", T::Text},
                                        {"ItemIndex", T::Integer},
                                        {"ItemHeight", T::Integer},
                                        {"IntegralHeight", T::Boolean}};

// ---- Kind-specific ------------------------------------------------------------------------------

constexpr PropertyInfo kLabel[] = {{"Caption", T::Text},
                                   {"AutoSize", T::Boolean},
                                   {"Alignment", T::Enumeration, kAlignment},
                                   {"Layout", T::Enumeration, kTextLayout},
                                   {"WordWrap", T::Boolean},
                                   {"Transparent", T::Boolean},
                                   {"ShowAccelChar", T::Boolean},
                                   {"FocusControl", T::Component}};
// Added after kTextEdit for the mask edit, so the mask edit has every text-edit property plus this
// one.
constexpr PropertyInfo kMaskEdit[] = {{"EditMask", T::Text}};
// Used by TRzCheckBox.
constexpr PropertyInfo kCheckBox[] = {{"Caption", T::Text},
                                      {"Checked", T::Boolean},
                                      {"State", T::Enumeration, kCheckState},
                                      {"AllowGrayed", T::Boolean},
                                      {"Alignment", T::Enumeration, kAlignment},
                                      {"WordWrap", T::Boolean}};
// Used by TRzRadioButton.
constexpr PropertyInfo kRadioButton[] = {{"Caption", T::Text},
                                         {"Checked", T::Boolean},
                                         {"Alignment", T::Enumeration, kAlignment},
                                         {"WordWrap", T::Boolean}};
// Added after kItemList for the list box.
constexpr PropertyInfo kListBox[] = {{"MultiSelect", T::Boolean},
                                     {"ExtendedSelect", T::Boolean},
                                     {"Style", T::Enumeration, kListStyle}};
// Added after kItemList for the combo box; its Text, MaxLength and CharCase are not in kItemList.
constexpr PropertyInfo kComboBox[] = {{"Text", T::Text},
                                      {"Style", T::Enumeration, kComboStyle},
                                      {"DropDownCount", T::Integer},
                                      {"MaxLength", T::Integer},
                                      {"CharCase", T::Enumeration, kCharCase}};
constexpr PropertyInfo kPanel[] = {{"Caption", T::Text},
                                   {"Alignment", T::Enumeration, kAlignment},
                                   {"BevelInner", T::Enumeration, kPanelBevel},
                                   {"BevelOuter", T::Enumeration, kPanelBevel},
                                   {"BevelWidth", T::Integer},
                                   {"BorderWidth", T::Integer},
                                   {"BorderStyle", T::Enumeration, kBorderStyle},
                                   {"FullRepaint", T::Boolean}};
// The last of the bit button's three groups: push button, glyph button, then this one.
constexpr PropertyInfo kBitBtn[] = {{"Kind", T::Enumeration, kBitBtnKind}};
// The speed button is not windowed, so it gets these and kGlyphButton but no TabOrder or TabStop.
constexpr PropertyInfo kSpeedButton[] = {{"Caption", T::Text},       {"Flat", T::Boolean},
                                         {"GroupIndex", T::Integer}, {"Down", T::Boolean},
                                         {"AllowAllUp", T::Boolean}, {"Transparent", T::Boolean}};
// The Picture object's table is kPicture.
constexpr PropertyInfo kImage[] = {{"Picture", T::Object},   {"Stretch", T::Boolean},
                                   {"Center", T::Boolean},   {"Transparent", T::Boolean},
                                   {"AutoSize", T::Boolean}, {"Proportional", T::Boolean}};
// Brush and Pen are objects whose tables are kBrush and kPen.
constexpr PropertyInfo kShape[] = {
    {"Shape", T::Enumeration, kShapeType}, {"Brush", T::Object}, {"Pen", T::Object}};
constexpr PropertyInfo kBevel[] = {{"Shape", T::Enumeration, kBevelShape},
                                   {"Style", T::Enumeration, kBevelStyle}};
constexpr PropertyInfo kStaticText[] = {
    {"Caption", T::Text},          {"Alignment", T::Enumeration, kAlignment},
    {"AutoSize", T::Boolean},      {"BorderStyle", T::Enumeration, kStaticBorder},
    {"Transparent", T::Boolean},   {"ShowAccelChar", T::Boolean},
    {"FocusControl", T::Component}};
// ForeColor and BackColor are colours in addition to kCommon's Color.
constexpr PropertyInfo kGauge[] = {
    {"MinValue", T::Integer}, {"MaxValue", T::Integer},
    {"Progress", T::Integer}, {"Kind", T::Enumeration, kGaugeKind},
    {"ForeColor", T::Color},  {"BackColor", T::Color},
    {"ShowText", T::Boolean}, {"BorderStyle", T::Enumeration, kBorderStyle}};
// ActivePage refers to another component by name rather than holding a value.
constexpr PropertyInfo kPageControl[] = {{"ActivePage", T::Component},
                                         {"TabPosition", T::Enumeration, kTabPosition},
                                         {"MultiLine", T::Boolean},
                                         {"TabHeight", T::Integer},
                                         {"TabWidth", T::Integer}};
constexpr PropertyInfo kTabSheet[] = {{"Caption", T::Text},
                                      {"PageIndex", T::Integer},
                                      {"TabVisible", T::Boolean},
                                      {"ImageIndex", T::Integer}};
// Added after kLinesEdit for the rich edit.
constexpr PropertyInfo kRichEdit[] = {{"PlainText", T::Boolean}, {"HideScrollBars", T::Boolean}};
constexpr PropertyInfo kTrackBar[] = {{"Frequency", T::Integer},
                                      {"LineSize", T::Integer},
                                      {"PageSize", T::Integer},
                                      {"Orientation", T::Enumeration, kTrackOrientation},
                                      {"TickStyle", T::Enumeration, kTickStyle},
                                      {"TickMarks", T::Enumeration, kTickMarks},
                                      {"SelStart", T::Integer},
                                      {"SelEnd", T::Integer}};
constexpr PropertyInfo kProgressBar[] = {{"Step", T::Integer},
                                         {"Smooth", T::Boolean},
                                         {"Orientation", T::Enumeration, kProgressOrientation}};
// Associate names the control the up-down buttons work on.
constexpr PropertyInfo kUpDown[] = {{"Associate", T::Component},
                                    {"Increment", T::Integer},
                                    {"Orientation", T::Enumeration, kUpDownOrientation},
                                    {"AlignButton", T::Enumeration, kUpDownAlign},
                                    {"Wrap", T::Boolean},
                                    {"ArrowKeys", T::Boolean},
                                    {"Thousands", T::Boolean}};
constexpr PropertyInfo kAnimate[] = {{"CommonAVI", T::Enumeration, kCommonAvi},
                                     {"FileName", T::Text},
                                     {"Active", T::Boolean},
                                     {"Repetitions", T::Integer},
                                     {"Center", T::Boolean},
                                     {"Transparent", T::Boolean},
                                     {"StartFrame", T::Integer},
                                     {"StopFrame", T::Integer}};
// Added after kItemList for the check list box.
constexpr PropertyInfo kCheckListBox[] = {{"AllowGrayed", T::Boolean}, {"Flat", T::Boolean}};
// Its Items object maps to kBinaryData in SubObjectProperties, not to kStrings.
constexpr PropertyInfo kTreeView[] = {
    {"Items", T::Object},          {"ReadOnly", T::Boolean},
    {"ShowLines", T::Boolean},     {"ShowRoot", T::Boolean},
    {"ShowButtons", T::Boolean},   {"HideSelection", T::Boolean},
    {"AutoExpand", T::Boolean},    {"RowSelect", T::Boolean},
    {"Indent", T::Integer},        {"Images", T::Component},
    {"StateImages", T::Component}, {"BorderStyle", T::Enumeration, kBorderStyle}};
constexpr PropertyInfo kHtmlViewer[] = {{"DefFontName", T::Text},
                                        {"DefFontSize", T::Integer},
                                        {"DefFontColor", T::Color},
                                        {"DefBackground", T::Color},
                                        {"BorderStyle", T::Enumeration, kBorderStyle},
                                        {"ScrollBars", T::Enumeration, kScrollBars}};
// Added after kFolderList; FileEdit is a component reference.
constexpr PropertyInfo kFileListBox[] = {
    {"FileName", T::Text},      {"Mask", T::Text},           {"FileType", T::Set, kFileType},
    {"ShowGlyphs", T::Boolean}, {"MultiSelect", T::Boolean}, {"FileEdit", T::Component}};
// Only component references beyond kFolderList.
constexpr PropertyInfo kDirectoryListBox[] = {{"DirLabel", T::Component},
                                              {"FileList", T::Component}};
constexpr PropertyInfo kDriveComboBox[] = {
    {"Drive", T::Text}, {"DirList", T::Component}, {"TextCase", T::Enumeration, kTextCase}};
constexpr PropertyInfo kFilterComboBox[] = {{"Filter", T::Text}, {"FileList", T::Component}};
// Used by a kind that is not windowed.
constexpr PropertyInfo kRzBmpButton[] = {
    {"Caption", T::Text}, {"ModalResult", T::Integer}, {"Flat", T::Boolean}};
constexpr PropertyInfo kRzFormShape[] = {{"Picture", T::Object}, {"Stretch", T::Boolean}};
// The flash frame adds only a caption to the common and windowed properties.
constexpr PropertyInfo kFlashFrame[] = {{"Caption", T::Text}};

// The dialog window.
constexpr PropertyInfo kForm[] = {
    {"Left", T::Integer},
    {"Top", T::Integer},
    {"Width", T::Integer},
    {"Height", T::Integer},
    {"ClientWidth", T::Integer},
    {"ClientHeight", T::Integer},
    {"Caption", T::Text},
    {"Color", T::Color},
    {"Font", T::Object},
    {"ParentFont", T::Boolean},
    {"Tag", T::Integer},
    {"Hint", T::Text},
    {"ShowHint", T::Boolean},
    {"Visible", T::Boolean},
    {"Enabled", T::Boolean},
    {"Cursor", T::Cursor},
    {"BorderStyle", T::Enumeration, kFormBorderStyle},
    {"BorderIcons", T::Set, kBorderIcons},
    {"Position", T::Enumeration, kFormPosition},
    {"FormStyle", T::Enumeration, kFormStyle},
    {"WindowState", T::Enumeration, kWindowState},
    {"OldCreateOrder", T::Boolean},
    {"PixelsPerInch", T::Integer},
    {"TextHeight", T::Integer},
    {"Scaled", T::Boolean},
    {"KeyPreview", T::Boolean},
    {"AutoScroll", T::Boolean},
    {"AutoSize", T::Boolean},
    {"Icon", T::Object},
    {"Constraints", T::Object},
    {"ActiveControl", T::Component},
    {"HelpContext", T::Integer},
};

// A kind's table: the common properties, the windowed ones when it has a window, then its own
// groups in order.
struct KindTable {
    // The key: FlatTables stores the kind's row at this value's index.
    ControlKind kind;
    // The class name in a dialog file, matched without ASCII case by KindOfClass.
    std::string_view class_name;
    // Adds kWindowed to the row and is copied into ControlKindInfo.
    bool windowed;
    // Groups are appended in this order after the common and windowed properties.
    std::vector<std::span<const PropertyInfo>> groups;
};

// Built on first use and kept for the program's life. ControlKinds keeps this order, and KindInfo
// indexes that list by kind value, so each row's position must equal its kind's value. The form
// has no row here.
const std::vector<KindTable>& KindTables() {
    static const std::vector<KindTable> tables = {
        {ControlKind::kLabel, "TLabel", false, {kLabel}},
        {ControlKind::kEdit, "TEdit", true, {kTextEdit}},
        {ControlKind::kMemo, "TMemo", true, {kLinesEdit}},
        {ControlKind::kButton, "TButton", true, {kPushButton}},
        {ControlKind::kRzCheckBox, "TRzCheckBox", true, {kCheckBox}},
        {ControlKind::kRzRadioButton, "TRzRadioButton", true, {kRadioButton}},
        {ControlKind::kListBox, "TListBox", true, {kItemList, kListBox}},
        {ControlKind::kComboBox, "TComboBox", true, {kItemList, kComboBox}},
        {ControlKind::kGroupBox, "TGroupBox", true, {kCaption}},
        {ControlKind::kPanel, "TPanel", true, {kPanel}},
        {ControlKind::kBitBtn, "TBitBtn", true, {kPushButton, kGlyphButton, kBitBtn}},
        {ControlKind::kSpeedButton, "TSpeedButton", false, {kSpeedButton, kGlyphButton}},
        {ControlKind::kMaskEdit, "TMaskEdit", true, {kTextEdit, kMaskEdit}},
        {ControlKind::kImage, "TImage", false, {kImage}},
        {ControlKind::kShape, "TShape", false, {kShape}},
        {ControlKind::kBevel, "TBevel", false, {kBevel}},
        {ControlKind::kStaticText, "TStaticText", true, {kStaticText}},
        {ControlKind::kGauge, "TGauge", false, {kGauge}},
        {ControlKind::kPageControl, "TPageControl", true, {kPageControl}},
        {ControlKind::kTabSheet, "TTabSheet", true, {kTabSheet}},
        {ControlKind::kRichEdit, "TRichEdit", true, {kLinesEdit, kRichEdit}},
        {ControlKind::kTrackBar, "TTrackBar", true, {kRange, kTrackBar}},
        {ControlKind::kProgressBar, "TProgressBar", true, {kRange, kProgressBar}},
        {ControlKind::kUpDown, "TUpDown", true, {kRange, kUpDown}},
        {ControlKind::kAnimate, "TAnimate", true, {kAnimate}},
        {ControlKind::kCheckListBox, "TCheckListBox", true, {kItemList, kCheckListBox}},
        {ControlKind::kTreeView, "TTreeView", true, {kTreeView}},
        {ControlKind::kHTMLViewer, "THTMLViewer", true, {kHtmlViewer}},
        {ControlKind::kFileListBox, "TFileListBox", true, {kFolderList, kFileListBox}},
        {ControlKind::kDirectoryListBox,
         "TDirectoryListBox",
         true,
         {kFolderList, kDirectoryListBox}},
        {ControlKind::kDriveComboBox, "TDriveComboBox", true, {kDriveComboBox}},
        {ControlKind::kFilterComboBox, "TFilterComboBox", true, {kFilterComboBox}},
        {ControlKind::kPTShellTree, "TPTShellTree", true, {}},
        {ControlKind::kPTShellList, "TPTShellList", true, {}},
        {ControlKind::kPTShellCombo, "TPTShellCombo", true, {}},
        {ControlKind::kFlashFrame, "TFlashFrame", true, {kFlashFrame}},
        {ControlKind::kRzFormShape, "TRzFormShape", false, {kRzFormShape}},
        {ControlKind::kRzBmpButton, "TRzBmpButton", false, {kRzBmpButton}},
    };
    // The three PT shell kinds have no groups, so their rows hold only the common and windowed
    // properties.
    return tables;
}

// The flat property table of every kind, built once; index = the kind's value.
const std::vector<std::vector<PropertyInfo>>& FlatTables() {
    static const std::vector<std::vector<PropertyInfo>> flat = [] {
        // One row per kind value up to kControlKindCount. A kind that has no table row and is not
        // the form keeps an empty row.
        std::vector<std::vector<PropertyInfo>> result(kControlKindCount + 1);
        for (const KindTable& table : KindTables()) {
            std::vector<PropertyInfo>& row = result[static_cast<std::size_t>(table.kind)];
            // Each row starts from kCommon, so every kind with a table row has position, look and
            // Align.
            row.assign(std::begin(kCommon), std::end(kCommon));
            if (table.windowed) row.insert(row.end(), std::begin(kWindowed), std::end(kWindowed));
            for (std::span<const PropertyInfo> group : table.groups) {
                for (const PropertyInfo& info : group) {
                    bool present = false;
                    // A plain linear scan of the row so far. A name already present, from kCommon,
                    // kWindowed or an earlier group, keeps its first entry and the later one is
                    // dropped.
                    for (const PropertyInfo& have : row)
                        present = present || have.name == info.name;
                    if (!present) row.push_back(info);
                }
            }
        }
        // The form does not take kCommon; its row is exactly kForm, because the form has its own
        // Position, BorderStyle and size properties.
        result[static_cast<std::size_t>(ControlKind::kForm)].assign(std::begin(kForm),
                                                                    std::end(kForm));
        return result;
    }();
    return flat;
}

}  // namespace

// One entry per KindTables row, in the same order. The form is not among them.
std::span<const ControlKindInfo> ControlKinds() {
    static const std::vector<ControlKindInfo> kinds = [] {
        std::vector<ControlKindInfo> result;
        for (const KindTable& table : KindTables()) {
            result.push_back({table.kind, table.class_name, table.windowed});
        }
        return result;
    }();
    return kinds;
}

// The form is answered from its own static entry with class "TPoolTemplate". Any other kind is
// found by using its value as an index into ControlKinds.
const ControlKindInfo& KindInfo(ControlKind kind) {
    static const ControlKindInfo form{ControlKind::kForm, "TPoolTemplate", true};
    if (kind == ControlKind::kForm) return form;
    return ControlKinds()[static_cast<std::size_t>(kind)];
}

// Compares ASCII letters without case, so "tedit" gives kEdit. "TPoolTemplate" gives nothing,
// because the form is not in ControlKinds. The first matching row wins.
std::optional<ControlKind> KindOfClass(std::string_view class_name) {
    for (const ControlKindInfo& info : ControlKinds()) {
        if (EqualsIgnoringAsciiCase(info.class_name, class_name)) return info.kind;
    }
    return std::nullopt;
}

// Goes through KindInfo, so the form's name comes from the static entry there.
std::string_view ClassNameOf(ControlKind kind) {
    return KindInfo(kind).class_name;
}

// The only relation it knows is that a bit button counts as a button. A speed button, for example,
// does not.
bool KindIs(ControlKind kind, ControlKind base) {
    return kind == base || (kind == ControlKind::kBitBtn && base == ControlKind::kButton);
}

// The kind's value must be within 0..kControlKindCount. A kind with no row gives an empty span.
std::span<const PropertyInfo> KindProperties(ControlKind kind) {
    return FlatTables()[static_cast<std::size_t>(kind)];
}

// Maps an Object property's name to the table of its fields. The owner matters only for Items.
std::span<const PropertyInfo> SubObjectProperties(ControlKind owner, std::string_view name) {
    struct Row {
        std::string_view name;
        std::span<const PropertyInfo> table;
    };
    static constexpr Row kRows[] = {
        {"Font", kFont},        {"Lines", kStrings},           {"Picture", kPicture},
        {"Glyph", kBinaryData}, {"Icon", kBinaryData},         {"Brush", kBrush},
        {"Pen", kPen},          {"Constraints", kConstraints},
    };
    // Items is checked before the table because its fields depend on the owner.
    if (EqualsIgnoringAsciiCase(name, "Items")) {
        // The nodes of a tree view are stored as one binary value; other kinds keep lines.
        if (owner == ControlKind::kTreeView) return kBinaryData;
        return kStrings;
    }
    // A linear search ignoring ASCII case, so "font" finds kFont.
    for (const Row& row : kRows) {
        if (EqualsIgnoringAsciiCase(row.name, name)) return row.table;
    }
    // An unknown name gives an empty span. For example, "Anchors" is a set, not an object, and has
    // no table here.
    return {};
}
