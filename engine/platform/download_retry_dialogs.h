#pragma once

#include <windows.h>

#include "translations.h"
#include "web_download.h"

// The retry questions of a failed web download as the engine's fixed dialogs, owned by the
// restore target: TqorProxyEx (OK retries with the Resume choice) and TqorProxy (Yes retries
// with the edited proxy settings). A dialog that cannot be shown counts as declined.
class DownloadRetryDialogs : public DownloadRetryQuestions {
  public:
    DownloadRetryDialogs(const Translations& messages, HWND owner)
        : messages_(messages), owner_(owner) {}

    bool AskResume(bool& resume) override;
    bool AskProxy(ProxySettings& proxy) override;

  private:
    const Translations& messages_;
    HWND owner_;
};
