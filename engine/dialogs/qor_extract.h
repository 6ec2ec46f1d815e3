#pragma once

#include <windows.h>

#include "translations.h"

// TqorExtract: the extraction retry dialog. 297 by 200 pixels, a dialog border, centred on the
// screen, font Tahoma 8. Caption "Retry Extraction?"; Label1 "Extraction of installation data
// downloaded from the web has failed. What would you like to do?"; two radio buttons, Download
// ("&Download a fresh copy of the installation data.", checked) and Extract ("Try to &extract
// the existing download data again."); Label2 "If you choose Cancel, setup will exit. Your
// existing download data will be preserved."; BitBtn1 "&OK" (the default button, result 1) and
// BitBtn2 "&Cancel" (the cancel button, result 2; also Esc and the close box). Every text is an
// engine message, set when the dialog is shown.
class TqorExtract {
  public:
    static constexpr int kWidth = 297;
    static constexpr int kHeight = 200;

    static constexpr int kBitBtn1 = IDOK;      // result 1
    static constexpr int kBitBtn2 = IDCANCEL;  // result 2
    static constexpr int kLabel1 = 1001;
    static constexpr int kDownload = 1002;
    static constexpr int kExtract = 1003;
    static constexpr int kLabel2 = 1004;

    TqorExtract(const Translations& messages, HWND owner) : messages_(messages), owner_(owner) {}

    // Shows the dialog modally: 1 after OK, 2 after Cancel, 0 when it could not be created.
    // After OK, Download() says which radio button was chosen.
    int ShowModal();
    bool Download() const { return download_; }

  private:
    template <typename Dialog>
    friend INT_PTR CALLBACK OkCancelDialogProc(HWND, UINT, WPARAM, LPARAM);
    void Initialise(HWND dialog);
    void Accept(HWND dialog);

    const Translations& messages_;
    HWND owner_;
    bool download_ = true;
};
