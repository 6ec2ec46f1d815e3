/*
 * Turns clicks on a shown dialog's controls into a dialog result, chosen by the control's Tag:
 * Next, Back and Custom set it directly, Cancel asks the user first, and Browse opens the folder
 * browser without ending the display. Each click handler funnels into Navigate and differs only in
 * whether an empty browsed path is applied. The component tree's mouse-up instead opens the
 * component menu for the node under the pointer, then refreshes the information texts and
 * evaluates the dialog rules.
 */
#include <optional>
#include <string>

#include "dialog_runtime.h"
#include "dialog_screen.h"
#include "image_list_pool.h"
#include "pool_template.h"
#include "wizard_dialogs.h"

// The navigation handlers of a shown dialog: the clicks that end a modal display, the cancel
// question, the folder browser, and the component pop-up menu.

namespace {

// Tag values the navigation controls carry; a control with any other tag leaves the result
// waiting.
enum NavigationTag : std::int32_t {
    kTagNext = 1,
    kTagBack = 2,
    kTagCancel = 3,
    kTagBrowse = 4,
    kTagCustom = 5,
};

}  // namespace

void TPoolTemplate::Navigate(DialogControl& control, bool browse_empty_path) {
    // The result is reset first, so Browse, an unknown tag or a refused cancel keeps a modal wait
    // going; a click while binding is in progress returns here without evaluating rules.
    result = kDialogWaiting;
    if (runtime_.BindingInProgress()) return;
    switch (control.Tag()) {
        case kTagNext:
            result = kDialogNext;
            break;
        case kTagBack:
            result = kDialogBack;
            break;
        case kTagCancel:
            AskCancel(control);
            break;
        case kTagBrowse:
            BrowseFolder(browse_empty_path);
            break;
        case kTagCustom:
            result = kDialogCustom;
            custom_result = control.Name();
            break;
        default:
            break;
    }
    // Rules are evaluated after every click that gets past the binding check, whatever its tag.
    runtime_.EvaluateDialogRules(*this);
}

void TPoolTemplate::AskCancel(DialogControl& control) {
    DialogServices& services = runtime_.Services();
    const bool yes = services.screen.AskYesNo(
        *this, services.translations.Message("Are you sure you want to cancel?"),
        services.session.MessageCaption());
    // Answering no leaves the result waiting, the control enabled and the cancel flag untouched.
    if (!yes) return;
    services.progress.SetCancelRequested(true);
    control.SetInteger("Enabled", 0);
    result = kDialogCancel;
}

void TPoolTemplate::BrowseFolder(bool browse_empty_path) {
    const std::optional<std::string> path = runtime_.Services().screen.BrowseForFolder(*this);
    // An absent path is ignored; an empty path is applied only when the handler allows it, which
    // Button1Click and RzBmpButton1Click do not.
    if (!path || (path->empty() && !browse_empty_path)) return;
    runtime_.ApplyBrowsedFolder(*this, *path);
}

void TPoolTemplate::Label1Click(DialogControl& control) {
    Navigate(control, true);
}

void TPoolTemplate::Button1Click(DialogControl& control) {
    Navigate(control, false);
}

void TPoolTemplate::BitBtn1Click(DialogControl& control) {
    Navigate(control, true);
}

void TPoolTemplate::SpeedButton1Click(DialogControl& control) {
    Navigate(control, true);
}

void TPoolTemplate::Image1Click(DialogControl& control) {
    Navigate(control, true);
}

void TPoolTemplate::Shape1MouseUp(DialogControl& control) {
    Navigate(control, true);
}

void TPoolTemplate::RzBmpButton1Click(DialogControl& control) {
    Navigate(control, false);
}

void TPoolTemplate::TreeView1MouseUp(DialogControl& control) {
    DialogServices& services = runtime_.Services();
    TImageListPool* pool = runtime_.ImageListPool();
    const std::optional<std::size_t> node = control.SelectedNode();
    // Nothing happens without an image-list pool or a selected node inside the node list.
    if (pool == nullptr || !node || *node >= control.Nodes().size()) return;
    const std::optional<std::size_t> data = control.Nodes()[*node].data;
    // Node data is the component index plus one, as FillComponentTree stores it, so absent or 0
    // data marks a node that is no component and larger values index Names() after subtracting
    // one.
    if (!data || *data == 0 || *data > services.components.Names().size()) return;
    // Locked components get no menu.
    if (services.components.IsLocked(services.components.Names()[*data - 1])) return;
    if (!services.screen.ReleasedOverNodeIcon(control, *node)) return;

    // The node is remembered only while the menu runs, so ApplyChoice can act on it, and is
    // forgotten afterwards even when nothing was chosen.
    pool->RememberNode(*node);
    const std::optional<std::size_t> chosen = services.screen.TrackComponentMenu(*pool, *this);
    if (chosen) pool->ApplyChoice(*chosen, control, services.components);
    pool->ForgetNode();
    runtime_.RefreshComponentInformation(*this);
    runtime_.EvaluateDialogRules(*this);
}
