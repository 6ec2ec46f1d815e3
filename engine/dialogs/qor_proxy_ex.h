#pragma once

#include <windows.h>

#include "translations.h"

// TqorProxyEx: the download retry dialog while the URL moniker is available. 387 by 207
// pixels, a dialog border, centred on the screen, font Tahoma 8. Caption "Retry Download?";
// Label1 "Downloading of installation data from the web has failed. Please make sure you are
// connected to the Internet."; Label2 "Would you like to:"; two radio buttons, Resume ("Try to
// &resume the broken download?") and NewCopy ("Download a &new copy of the data instead?");
// Label4 "If you choose Cancel, setup will exit. However, you will be able to resume your
// download from where it left off when you re-run setup."; BitBtn1 "&OK" (the default button,
// result 1) and BitBtn2 "&Cancel" (the cancel button, result 2; also Esc and the close box).
// Every text is an engine message, set when the dialog is shown.
class TqorProxyEx {
  public:
    static constexpr int kWidth = 387;
    static constexpr int kHeight = 207;

    static constexpr int kBitBtn1 = IDOK;      // result 1
    static constexpr int kBitBtn2 = IDCANCEL;  // result 2
    static constexpr int kLabel1 = 1001;
    static constexpr int kLabel2 = 1002;
    static constexpr int kResume = 1003;
    static constexpr int kNewCopy = 1004;
    static constexpr int kLabel4 = 1005;

    TqorProxyEx(const Translations& messages, HWND owner) : messages_(messages), owner_(owner) {}

    // Shows the dialog modally with Resume checked (NewCopy when `resume` is false): 1 after
    // OK, 2 after Cancel, 0 when it could not be created. After OK, Resume() is the choice.
    int ShowModal(bool resume);
    bool Resume() const { return resume_; }

  private:
    template <typename Dialog>
    friend INT_PTR CALLBACK OkCancelDialogProc(HWND, UINT, WPARAM, LPARAM);
    void Initialise(HWND dialog);
    void Accept(HWND dialog);

    const Translations& messages_;
    HWND owner_;
    bool resume_ = true;
};
