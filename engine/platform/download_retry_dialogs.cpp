/*
 * Shows each retry question as a modal dialog on owner_; only a kBitBtn1 answer counts as
 * accepted, and only then is the caller's value replaced.
 */
#include "download_retry_dialogs.h"

#include "qor_proxy.h"
#include "qor_proxy_ex.h"

bool DownloadRetryDialogs::AskResume(bool& resume) {
    TqorProxyEx dialog(messages_, owner_);
    if (dialog.ShowModal(resume) != TqorProxyEx::kBitBtn1) return false;
    resume = dialog.Resume();
    return true;
}

bool DownloadRetryDialogs::AskProxy(ProxySettings& proxy) {
    TqorProxy dialog(messages_, owner_);
    if (dialog.ShowModal({proxy.server, proxy.port, proxy.user, proxy.password}) !=
        TqorProxy::kBitBtn1) {
        return false;
    }
    // The four edited fields go back into the caller's proxy.
    const TqorProxy::Edits& edits = dialog.Result();
    proxy = {edits.server, edits.port, edits.user, edits.password};
    return true;
}
