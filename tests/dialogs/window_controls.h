#pragma once

// The binding over real windows: the engine's control factory (dialogs hidden unless shown: under
// Xvfb without a window manager Wine spends about 2 s on each hide or destroy of a shown
// top-level window), and a user who acts through window messages: characters typed
// with WM_CHAR, clicks with BM_CLICK, selections with LB_, CB_ and TVM_ messages and the
// notifications a real click sends. The shell pickers show the real file system, where the
// folders in memory of the binding cases are not: they are acted on as the model user does
// (shell_windows_test.cpp acts on their windows over real folders).

#include <windows.h>

#include <string>

#include "dialog_fixture.h"
#include "dialog_window_factory.h"

namespace dialogtest {

class ShownWindowFactory : public WindowControlFactory {
  public:
    // `show`: every prepared dialog is shown, as the wizard shows it.
    explicit ShownWindowFactory(bool show) : show_(show) {}
    void BeforePreparation(DialogControl& form,
                           std::span<const std::unique_ptr<DialogControl>> components) override;

  private:
    bool show_;
};

class WindowUser : public ModelUser {
  public:
    void Type(DialogControl& edit, std::string_view characters) override;
    void Replace(DialogControl& edit, std::string_view text) override;
    void Click(DialogControl& control) override;
    void SelectItem(DialogControl& list, std::size_t index) override;
    void CheckItem(DialogControl& list, std::size_t index, bool checked) override;
    void SelectNode(DialogControl& tree, std::size_t node) override;
    void ChooseFolder(DialogControl& control, const std::string& path) override;
    void ReleaseKey(DialogControl& control) override;
};

// `shown`: the dialogs are shown when prepared.
ControlSetup WindowControls(bool shown = false);

// Dispatches the thread's messages for about `milliseconds` (painting, posted work).
void PumpMessages(DWORD milliseconds);

HWND WindowOf(const DialogControl& control);
std::string WindowText(HWND window);
// The tree item whose lParam is `node`, or nullptr.
HWND TreeOf(const DialogControl& tree);
void* TreeItemOfNode(HWND tree, std::size_t node);

}  // namespace dialogtest
