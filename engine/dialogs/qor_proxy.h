#pragma once

#include <windows.h>

#include <string>

#include "translations.h"

// TqorProxy: the download retry dialog once the URL moniker is not available, with the proxy
// settings of the HTTP transport. 310 by 290 pixels, a dialog border, centred on the screen,
// font Tahoma 8. Caption "Retry Download?"; Label1 "Downloading of installation data from the
// web has failed. Would you like to try again?"; GroupBox1 " Proxy Information (optional) "
// around four labelled edits: Label2 "Proxy &Server:" Server, Label3 "Proxy &Port:" Port,
// Label5 "Proxy &User:" User, Label6 "Proxy Pass&word:" Password (its characters hidden);
// Label4 "If you choose No, setup will exit. However, you will be able to resume your download
// from where it left off when you re-run setup."; BitBtn1 "&Yes" (the default button, result 6)
// and BitBtn2 "&No" (the cancel button, result 7; also Esc and the close box). Every text is
// an engine message, set when the dialog is shown.
class TqorProxy {
  public:
    static constexpr int kWidth = 310;
    static constexpr int kHeight = 290;

    static constexpr int kBitBtn1 = IDYES;  // result 6
    static constexpr int kBitBtn2 = IDNO;   // result 7
    static constexpr int kLabel1 = 1001;
    static constexpr int kGroupBox1 = 1002;
    static constexpr int kLabel2 = 1003;
    static constexpr int kServer = 1004;
    static constexpr int kLabel3 = 1005;
    static constexpr int kPort = 1006;
    static constexpr int kLabel5 = 1007;
    static constexpr int kUser = 1008;
    static constexpr int kLabel6 = 1009;
    static constexpr int kPassword = 1010;
    static constexpr int kLabel4 = 1011;

    // The four edits.
    struct Edits {
        std::string server;
        std::string port;
        std::string user;
        std::string password;
    };

    TqorProxy(const Translations& messages, HWND owner) : messages_(messages), owner_(owner) {}

    // Shows the dialog modally with the edits filled from `edits`: 6 after Yes, 7 after No, 0
    // when it could not be created. After Yes, Result() holds the edits.
    int ShowModal(const Edits& edits);
    const Edits& Result() const { return edits_; }

  private:
    static INT_PTR CALLBACK DialogProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
    void Initialise(HWND dialog);
    void ReadEdits(HWND dialog);

    const Translations& messages_;
    HWND owner_;
    Edits edits_;
};
