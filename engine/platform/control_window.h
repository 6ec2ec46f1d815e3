#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "control_geometry.h"
#include "control_window_flash.h"
#include "dialog_control.h"

class DialogWindows;

// Counts a state of a control (showing the model, taking the window's state) for the lifetime of
// a scope.
class StateCount {
  public:
    explicit StateCount(int& count) : count_(count) { ++count_; }
    ~StateCount() { --count_; }
    StateCount(const StateCount&) = delete;
    StateCount& operator=(const StateCount&) = delete;

  private:
    int& count_;
};

// A control of a wizard dialog (or the dialog window itself) with a real window behind it. The
// model (DialogControl) stays the truth:
// - every change of the model is shown by the window (StateChanged); what the window already
//   shows is not set again, so typing keeps its caret;
// - a user's action in the window updates the model through its setters (their echo is not
//   shown again) and then raises the control's event; handlers may change the model further,
//   which the window shows.
// Notifications that the window sends while the model is being shown are not user actions and
// are ignored.
//
// The window is made by MakeWindow, called by the factory before the dialog's first preparation;
// until then (and in silent runs, which never prepare) the control is the model alone. A window
// that cannot be made leaves the control a model alone (logged); its children are left out too.
class WindowedControl : public DialogControl {
  public:
    WindowedControl(ControlKind kind, std::string name, DialogControl* parent,
                    DialogWindows& windows);
    ~WindowedControl() override;

    HWND Window() const { return window_; }
    std::uintptr_t WindowHandle() const override;
    bool TakeFocus() override;

    // Makes the window inside the parent's window (the dialog window as a top-level window) and
    // shows the model's whole state in it. False when it cannot be made.
    bool MakeWindow();
    // Once every window of the dialog exists: the links between controls (an up-down's buddy,
    // the page a page control shows), the tab order and the Align layout of the children.
    void LinkWindows();

    // The control behind a window made by this class, or nullptr.
    static WindowedControl* FromWindow(HWND window);

    // A message that the window of a child control sends its parent (WM_COMMAND, WM_NOTIFY,
    // scrolling, owner drawing, colours), handed over by the parent; true when handled.
    static bool ReflectToChild(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result);
    // The window procedure of our own window classes (the dialog window, drawn controls).
    static LRESULT CALLBACK OwnWindowProc(HWND window, UINT message, WPARAM wparam,
                                          LPARAM lparam);

    // The bounds of the window in its parent's client area, scaled to the system DPI.
    ControlBounds ScaledBounds() const;
    // The font the window shows its text in (its own or its parent's).
    HFONT Font();
    // The background colour (its own, its parent's, or nothing for the system's).
    std::optional<COLORREF> Background() const;
    COLORREF TextColor() const;
    DialogWindows& Windows() { return windows_; }

    // The dialog window only: asked when the user closes the window (the close box, Alt+F4);
    // nothing happens while it is not set. The wizard decides whether the dialog may close.
    std::function<void()> close_requested;

  protected:
    void StateChanged(ControlAspect aspect, std::string_view property) override;
    void NodeChanged(std::size_t index) override;

  private:
    // Common to every kind (control_window.cpp).
    void ShowProperty(std::string_view property);
    void ShowBounds();
    void ShowFont();
    void ShowColor();
    void ShowAll();
    bool OnOwnMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result);
    bool OnReflected(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result);
    static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                         UINT_PTR id, DWORD_PTR data);
    WindowedControl* ParentControl() const;
    // The dialog window: its keyboard interface (the default and cancel buttons, the first
    // focus when it is shown).
    bool OnDialogKeys(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result);
    WindowedControl* ButtonWith(const char* property);
    void FocusFirstControl();
    HWND ParentWindow() const;

    // Texts, edits and buttons (control_window_text.cpp).
    void ShowText();
    void ShowEditState();
    void ShowChecked();
    void ShowDocument();
    bool OnTextCommand(WORD code);
    void PullText();
    // A mask edit with a mask: typing, erasing and pasting through the mask.
    bool OnMaskedKey(UINT message, WPARAM wparam);
    void SetMaskedText(const std::string& shown, std::size_t caret);
    bool OnEditKey(UINT message, WPARAM wparam);

    // Lists, combo boxes and folder lists (control_window_lists.cpp).
    void ShowItems();
    void ShowItemIndex();
    void ShowItemSelection();
    void ShowFolderList();
    bool OnListCommand(WORD code);
    bool OnCheckListMouse(UINT message, LPARAM lparam);
    bool OnCheckListKey(WPARAM key);
    void DrawCheckListItem(const DRAWITEMSTRUCT& item);
    std::string ListItemText(int index) const;

    // Tree views (control_window_tree.cpp).
    void ShowAllNodes();
    void ShowNode(std::size_t index);
    void ShowSelectedNode();
    void ShowTreeStyle();
    bool OnTreeNotify(const NMHDR& header);

    // Shell folder pickers: a folder tree, a folder's items, a path combo
    // (control_window_shell.cpp).
    bool ShowShellFolder();  // false for other kinds
    bool OnShellCommand(WORD code);
    bool OnShellNotify(const NMHDR& header, LRESULT& result);
    bool OnShellDrawItem(const DRAWITEMSTRUCT& item);
    void FillShellFolders(void* item);
    void ShowShellTree();
    void ShowShellList();
    void ShowShellCombo();

    // The Flash frame: the player it hosts, or its caption (control_window_flash.cpp).
    void ShowMovie();
    void PaintMovieFrame(HDC dc, const RECT& client);

    // Ranges, pages and drawn kinds (control_window_drawn.cpp).
    void ShowRange();
    void ShowActivePage();
    void ShowAnimation();
    bool OnRangeScroll();
    bool OnTabNotify(const NMHDR& header);
    void Paint(HDC dc, const RECT& client);
    void ReleasePicture();

    DialogWindows& windows_;
    HWND window_ = nullptr;
    // Set while the model is shown in the window: notifications are not user actions then.
    int showing_ = 0;
    // Set while the model takes what the window shows: its echo is not shown again.
    int taking_ = 0;
    HBRUSH brush_ = nullptr;
    COLORREF brush_color_ = 0;
    HFONT font_ = nullptr;
    HBITMAP picture_ = nullptr;
    std::vector<void*> tree_items_;     // HTREEITEM per node
    std::vector<std::string> entries_;  // folder lists: the full path behind each item
    std::optional<ControlBounds> aligned_;  // bounds given by the parent's Align layout
    MoviePlayerHost player_;                // the Flash frame's player control
};
