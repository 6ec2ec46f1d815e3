/*
 * Chooses the window class and style bits for a dialog control's window from its kind and its
 * properties. RecipeFor first sends each kind that IsDrawnKind accepts to the drawn class, and
 * adds WS_EX_CONTROLPARENT when that kind is also a container. It then picks a common control for
 * the other kinds, and falls back to the drawn class for kinds its switch does not name. The
 * helpers in the anonymous namespace each turn one group of properties into style flags:
 * alignment, password and letter case, memo scroll bars, multi-select, combo style and form
 * borders.
 */
#include "control_window_kinds.h"

#include <commctrl.h>
#include <richedit.h>

#include "control_window_html.h"
#include "dialog_window_factory.h"

namespace {

using K = ControlKind;

// Reads an integer property as a flag: any non-zero value counts as on.
bool On(const DialogControl& control, const char* property) {
    return control.Integer(property) != 0;
}

// Alignment 1 is right and 2 is centre. Any other value is left, and left text drops word wrap
// only when the control has a WordWrap property set to 0. A control without WordWrap keeps
// SS_LEFT's wrapping. Example: Alignment 0 with WordWrap 0 gives SS_LEFTNOWORDWRAP, while
// Alignment 2 ignores WordWrap.
DWORD StaticAlignment(const DialogControl& control) {
    switch (control.Integer("Alignment")) {
        case 1: return SS_RIGHT;
        case 2: return SS_CENTER;
        default: return control.Has("WordWrap") && !On(control, "WordWrap") ? SS_LEFTNOWORDWRAP
                                                                              : SS_LEFT;
    }
}

DWORD EditStyle(const DialogControl& control) {
    DWORD style = ES_AUTOHSCROLL | WS_TABSTOP;
    // An empty PasswordChar or the value "#0" leaves the text readable; any other value masks it.
    if (!control.TextValue("PasswordChar").empty() && control.TextValue("PasswordChar") != "#0")
        style |= ES_PASSWORD;
    // CharCase 1 forces capitals and 2 forces small letters; any other value keeps the letters as
    // typed.
    if (control.Integer("CharCase") == 1) style |= ES_UPPERCASE;
    if (control.Integer("CharCase") == 2) style |= ES_LOWERCASE;
    return style;
}

DWORD MemoStyle(const DialogControl& control) {
    DWORD style = ES_MULTILINE | WS_TABSTOP | ES_AUTOVSCROLL;
    // ScrollBars 1 is horizontal, 2 is vertical and 3 is both, so 3 sets WS_HSCROLL and
    // WS_VSCROLL; other values give none.
    const std::int64_t bars = control.Integer("ScrollBars");
    if (bars == 1 || bars == 3) style |= WS_HSCROLL;
    if (bars == 2 || bars == 3) style |= WS_VSCROLL;
    // Without word wrap the memo scrolls sideways instead of breaking lines at the window's edge.
    if (!On(control, "WordWrap")) style |= ES_AUTOHSCROLL;
    if (On(control, "WantReturns")) style |= ES_WANTRETURN;
    if (control.Integer("Alignment") == 1) style |= ES_RIGHT;
    if (control.Integer("Alignment") == 2) style |= ES_CENTER;
    return style;
}

DWORD ListStyle(const DialogControl& control) {
    DWORD style = LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_TABSTOP;
    // MultiSelect gets extended selection, where Shift and Ctrl pick ranges and extra items.
    if (On(control, "MultiSelect")) style |= LBS_EXTENDEDSEL;
    return style;
}

DWORD ComboStyle(const DialogControl& control) {
    DWORD style = WS_VSCROLL | WS_TABSTOP | CBS_AUTOHSCROLL;
    // Style 1 is the simple combo with its list always open, 2 is the drop-down list without an
    // edit field, and any other value is the editable drop-down.
    switch (control.Integer("Style")) {
        case 1: style |= CBS_SIMPLE; break;
        case 2: style |= CBS_DROPDOWNLIST; break;
        default: style |= CBS_DROPDOWN; break;
    }
    return style;
}

// Returns the style and writes the extended style through ex_style, which is set before the early
// return so a borderless form also gets WS_EX_APPWINDOW and WS_EX_CONTROLPARENT. BorderStyle 0
// gives a popup without a caption. BorderIcons bit 1 adds the system menu and bit 2 the minimize
// box, so BorderIcons 3 adds both. BorderStyle 3 adds the dialog frame.
DWORD FormStyle(const DialogControl& control, DWORD& ex_style) {
    ex_style = WS_EX_APPWINDOW | WS_EX_CONTROLPARENT;
    if (control.Integer("BorderStyle") == 0) return WS_POPUP | WS_CLIPCHILDREN;
    DWORD style = WS_POPUP | WS_CAPTION | WS_CLIPCHILDREN;
    const std::int64_t icons = control.Integer("BorderIcons");
    if (icons & 1) style |= WS_SYSMENU;
    if (icons & 2) style |= WS_MINIMIZEBOX;
    if (control.Integer("BorderStyle") == 3) ex_style |= WS_EX_DLGMODALFRAME;
    return style;
}

}  // namespace

bool IsContainerKind(ControlKind kind) {
    switch (kind) {
        case K::kForm:
        case K::kGroupBox:
        case K::kPanel:
        case K::kPageControl:
        case K::kTabSheet:
            return true;
        default:
            return false;
    }
}

bool HasWindowColor(ControlKind kind) {
    switch (kind) {
        case K::kEdit:
        case K::kMaskEdit:
        case K::kMemo:
        case K::kRichEdit:
        case K::kListBox:
        case K::kCheckListBox:
        case K::kComboBox:
        case K::kTreeView:
        case K::kFileListBox:
        case K::kDirectoryListBox:
        case K::kDriveComboBox:
        case K::kFilterComboBox:
        case K::kPTShellTree:
        case K::kPTShellList:
        case K::kPTShellCombo:
            return true;
        default:
            return false;
    }
}

bool IsDrawnKind(ControlKind kind) {
    switch (kind) {
        case K::kPanel:
        case K::kTabSheet:
        case K::kImage:
        case K::kShape:
        case K::kBevel:
        case K::kGauge:
        case K::kRzFormShape:
        case K::kFlashFrame:
            return true;
        default:
            return false;
    }
}

WindowRecipe RecipeFor(const DialogControl& control) {
    const DWORD child = WS_CHILD | WS_CLIPSIBLINGS;
    // BorderStyle 1 asks for the sunken client edge; only the recipes below that pass `border` use
    // it.
    const DWORD border = control.Integer("BorderStyle") == 1 ? WS_EX_CLIENTEDGE : 0;
    // This test runs before the switch, so kPanel and kTabSheet, which are containers too, never
    // reach their switch cases and get WS_CLIPCHILDREN with WS_EX_CONTROLPARENT here.
    if (IsDrawnKind(control.Kind())) {
        DWORD ex = IsContainerKind(control.Kind()) ? WS_EX_CONTROLPARENT : 0;
        return {DialogWindows::kDrawnClass, child | WS_CLIPCHILDREN, ex};
    }
    switch (control.Kind()) {
        // The form is the only recipe without WS_CHILD: FormStyle makes it a popup.
        case K::kForm: {
            DWORD ex = 0;
            const DWORD style = FormStyle(control, ex);
            return {DialogWindows::kDialogClass, style, ex};
        }
        case K::kLabel: {
            DWORD style = child | SS_NOTIFY | StaticAlignment(control);
            // A label centred vertically (tlCenter) shows one line in the middle.
            if (control.Integer("Layout") == 1) style |= SS_CENTERIMAGE;
            // With ShowAccelChar off, an ampersand is shown as it is instead of underlining the
            // next letter.
            if (!On(control, "ShowAccelChar")) style |= SS_NOPREFIX;
            return {WC_STATICA, style, 0};
        }
        case K::kStaticText: {
            DWORD style = child | SS_NOTIFY | StaticAlignment(control);
            if (!On(control, "ShowAccelChar")) style |= SS_NOPREFIX;
            // Static text reads BorderStyle itself (1 a thin border, 2 sunken) instead of using
            // the client edge.
            if (control.Integer("BorderStyle") == 1) style |= WS_BORDER;
            if (control.Integer("BorderStyle") == 2) style |= SS_SUNKEN;
            return {WC_STATICA, style, 0};
        }
        case K::kGroupBox:
            return {WC_BUTTONA, child | BS_GROUPBOX | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT};
        case K::kEdit:
        case K::kMaskEdit:
            return {WC_EDITA, child | EditStyle(control), border};
        case K::kMemo:
            return {WC_EDITA, child | MemoStyle(control), border};
        case K::kRichEdit:
            // A rich edit always gets both scroll bars whatever ScrollBars says. ES_SAVESEL keeps
            // its selection when the focus leaves.
            return {RICHEDIT_CLASSA, child | MemoStyle(control) | WS_VSCROLL | WS_HSCROLL |
                                         ES_SAVESEL,
                    border};
        case K::kButton:
        case K::kBitBtn:
            return {WC_BUTTONA,
                    child | WS_TABSTOP | (On(control, "Default") ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON),
                    0};
        case K::kSpeedButton:
        case K::kRzBmpButton:
            return {WC_BUTTONA, child | BS_PUSHBUTTON, 0};
        case K::kRzCheckBox:
        case K::kRzRadioButton: {
            // The caption right of the box (taRightJustify) unless the file puts it left.
            DWORD style = child | WS_TABSTOP | BS_MULTILINE |
                          (control.Is(K::kRzCheckBox) ? BS_AUTOCHECKBOX : BS_AUTORADIOBUTTON);
            if (control.Integer("Alignment") == 0) style |= BS_LEFTTEXT;
            return {WC_BUTTONA, style, 0};
        }
        case K::kListBox:
            return {WC_LISTBOXA, child | ListStyle(control), border};
        case K::kFileListBox:
        case K::kDirectoryListBox:
            // File and folder lists always get the sunken edge, whatever their BorderStyle.
            return {WC_LISTBOXA, child | ListStyle(control), WS_EX_CLIENTEDGE};
        case K::kCheckListBox:
            // The check list is owner drawn but keeps its strings, so DrawCheckListItem can read
            // each item's label back with LB_GETTEXT.
            return {WC_LISTBOXA,
                    child | ListStyle(control) | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, border};
        case K::kComboBox:
            return {WC_COMBOBOXA, child | ComboStyle(control), 0};
        case K::kDriveComboBox:
        case K::kFilterComboBox:
            // Drive and filter combos are always drop-down lists and ignore the Style property.
            return {WC_COMBOBOXA, child | WS_VSCROLL | WS_TABSTOP | CBS_DROPDOWNLIST, 0};
        case K::kPTShellTree:
        case K::kPTShellList:
        case K::kPTShellCombo:
            return ShellRecipe(control);
        case K::kTreeView: {
            DWORD style = child | WS_TABSTOP;
            if (On(control, "ShowLines")) style |= TVS_HASLINES;
            if (On(control, "ShowRoot")) style |= TVS_LINESATROOT;
            if (On(control, "ShowButtons")) style |= TVS_HASBUTTONS;
            // HideSelection 0 keeps the selection shown without the focus, and ReadOnly 0 lets the
            // user edit labels.
            if (!On(control, "HideSelection")) style |= TVS_SHOWSELALWAYS;
            if (!On(control, "ReadOnly")) style |= TVS_EDITLABELS;
            return {WC_TREEVIEWA, style, border};
        }
        case K::kPageControl:
            return {WC_TABCONTROLA, child | WS_TABSTOP | WS_CLIPCHILDREN |
                                        (On(control, "MultiLine") ? TCS_MULTILINE : 0),
                    WS_EX_CONTROLPARENT};
        case K::kTrackBar: {
            DWORD style = child | WS_TABSTOP;
            // Orientation 1 is vertical. TickStyle 0 hides ticks, 1 spaces them automatically, and
            // other values set neither flag. TickMarks 1 puts them on top, 2 on both sides, and
            // other values keep the default side.
            style |= control.Integer("Orientation") == 1 ? TBS_VERT : TBS_HORZ;
            if (control.Integer("TickStyle") == 0) style |= TBS_NOTICKS;
            if (control.Integer("TickStyle") == 1) style |= TBS_AUTOTICKS;
            if (control.Integer("TickMarks") == 1) style |= TBS_TOP;
            if (control.Integer("TickMarks") == 2) style |= TBS_BOTH;
            return {TRACKBAR_CLASSA, style, 0};
        }
        case K::kProgressBar:
            return {PROGRESS_CLASSA,
                    child | (On(control, "Smooth") ? PBS_SMOOTH : 0) |
                        (control.Integer("Orientation") == 1 ? PBS_VERTICAL : 0),
                    0};
        case K::kUpDown: {
            // UDS_SETBUDDYINT writes the position into the buddy window's text. Orientation 0 is
            // horizontal here, and Thousands 0 drops the digit separators.
            DWORD style = child | UDS_SETBUDDYINT;
            if (control.Integer("Orientation") == 0) style |= UDS_HORZ;
            if (On(control, "Wrap")) style |= UDS_WRAP;
            if (On(control, "ArrowKeys")) style |= UDS_ARROWKEYS;
            if (!On(control, "Thousands")) style |= UDS_NOTHOUSANDS;
            return {UPDOWN_CLASSA, style, 0};
        }
        case K::kHTMLViewer:
            return {HtmlViewClass(GetModuleHandleA(nullptr)), child | WS_VSCROLL | WS_TABSTOP,
                    border};
        case K::kAnimate: {
            DWORD style = child;
            if (On(control, "Center")) style |= ACS_CENTER;
            if (On(control, "Transparent")) style |= ACS_TRANSPARENT;
            return {ANIMATE_CLASSA, style, 0};
        }
        default:
            // Unlisted kinds get the drawn class without WS_CLIPCHILDREN and without a tab stop.
            return {DialogWindows::kDrawnClass, child, 0};
    }
}
