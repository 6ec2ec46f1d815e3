// The handlers of an HTML viewer's events: links that start something, and meta refreshes that
// load the next page after a delay.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "dialog_runtime.h"
#include "html_document.h"
#include "html_links.h"
#include "pool_template.h"

namespace {

// The folder (with its trailing backslash) of the page the viewer shows: relative links are
// names beside it. A page given as text lies in the dialogs folder.
std::string PageFolder(const DialogControl& viewer, const std::string& dialogs_folder) {
    const std::string& page = viewer.DocumentFile();
    const std::size_t slash = page.find_last_of("\\/");
    if (slash == std::string::npos) return dialogs_folder;
    return page.substr(0, slash + 1);
}

}  // namespace

void TPoolTemplate::htmlLite1HotSpotClick(DialogControl& control) {
    DialogControl::HtmlEventData& event = control.HtmlEvent();
    const HotSpotDecision decision =
        DecideHotSpot(event.target, PageFolder(control, runtime_.DialogsFolderWithBackslash()));
    DialogScreen& screen = runtime_.Services().screen;
    switch (decision.action) {
        case HotSpotDecision::Action::kPlaySound:
            screen.PlaySoundFile(decision.path);
            event.handled = true;
            break;
        case HotSpotDecision::Action::kStartProgram:
            if (!screen.StartProgram(decision.path, decision.parameters)) {
                screen.Diagnostic("HTML link: cannot start " + decision.path);
            }
            event.handled = true;
            break;
        case HotSpotDecision::Action::kOpenInShell:
            screen.OpenLink(decision.path);
            event.handled = true;
            break;
        case HotSpotDecision::Action::kLeaveToViewer:
            event.handled = false;
            break;
    }
}

void TPoolTemplate::htmlLite1MetaRefresh(DialogControl& control) {
    const DialogControl::HtmlEventData& event = control.HtmlEvent();
    const std::string name = LinkFileName(event.target);
    DialogServices& services = runtime_.Services();
    // A refresh without a target names the dialogs folder itself, which is no file.
    if (name.empty()) return;
    // A page may only lead to another page of the dialogs folder.
    if (!StaysInsideFolder(name)) {
        services.screen.Diagnostic("meta refresh to \"" + name +
                                   "\" refused: it leaves the dialogs folder");
        return;
    }
    const std::string path = runtime_.DialogsFolderWithBackslash() + name;
    if (!services.files.FileExists(path)) return;
    refresh_viewer_ = &control;
    refresh_document_ = control.DocumentFile();
    refresh_target_ = path;
    constexpr std::int32_t kLongest = std::numeric_limits<std::int32_t>::max() / 1000;
    page_timer.interval_ms = std::clamp(event.delay, 0, kLongest) * 1000;
    page_timer.enabled = true;
    services.screen.PageTimerChanged(*this);
}

void TPoolTemplate::MetaTimerTimer() {
    page_timer.enabled = false;
    DialogServices& services = runtime_.Services();
    services.screen.PageTimerChanged(*this);
    if (refresh_viewer_ == nullptr || refresh_viewer_->DocumentFile() != refresh_document_) return;
    DialogControl& viewer = *refresh_viewer_;
    refresh_viewer_ = nullptr;
    viewer.ShowDocumentFile(refresh_target_);
    // A page that cannot be read (or is too large to read whole) leaves the caption.
    const FileRead read = services.files.ReadFile(refresh_target_, kMaxHtmlBytes);
    if (read.ok) form_->SetText(ParseHtml(read.bytes).title);
}
