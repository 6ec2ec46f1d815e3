// TEST DOUBLE: a stand-in for the player control that a Flash frame hosts, built by the tests
// and copied into a dialogs folder as "flash.ocx" (no player exists under Wine). It answers the
// frame's calls (DllGetClassObject, the class factory, IMoviePlayer), shows the movie's file name
// in a dark view of its own, and appends each call as a line to the file named by the
// environment variable QOR_PLAYER_LOG: "show", "movie <path>", "play", "stop", "release".
// QOR_PLAYER_FAIL names one call ("DllGetClassObject", "ShowIn", "SetMovie", "Play", "Stop")
// that fails with E_FAIL, for the frame's failure paths.

#include <windows.h>

#include <cstdio>
#include <new>
#include <string>

#include "movie_player.h"

namespace {

// The DLL's own instance, stored at process attach; views are created under it so they find the
// class registered with the same instance.
HMODULE g_module = nullptr;
constexpr char kViewClass[] = "QorTestPlayerView";

// Returns the value, or an empty string when the variable is unset, empty or too long for the
// buffer; in that last case GetEnvironmentVariableA returns the size it needs, which is not below
// sizeof value.
std::string Environment(const char* name) {
    char value[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
    return length > 0 && length < sizeof value ? std::string(value, length) : std::string();
}

// Opens, appends and closes the log for every line, so the file already holds each call when the
// library unloads; with QOR_PLAYER_LOG unset nothing is written.
void Record(const std::string& line) {
    const std::string log = Environment("QOR_PLAYER_LOG");
    if (log.empty()) return;
    if (FILE* file = std::fopen(log.c_str(), "ab")) {
        std::fputs((line + "\n").c_str(), file);
        std::fclose(file);
    }
}

// True only when QOR_PLAYER_FAIL equals the call's name exactly; unset gives an empty string,
// which matches no named call.
bool Fails(const char* call) {
    return Environment("QOR_PLAYER_FAIL") == call;
}

// Fills the client area with the dark colour (ExtTextOutA with ETO_OPAQUE and no text), then draws
// the window text centred on one line; DT_NOPREFIX keeps an "&" in a file name as itself.
LRESULT CALLBACK ViewProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT paint{};
        HDC dc = BeginPaint(window, &paint);
        RECT client{};
        GetClientRect(window, &client);
        SetBkColor(dc, RGB(24, 24, 40));
        ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &client, nullptr, 0, nullptr);
        char text[MAX_PATH + 16] = {};
        GetWindowTextA(window, text, sizeof text);
        SetTextColor(dc, RGB(240, 240, 160));
        SetBkMode(dc, TRANSPARENT);
        SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
        DrawTextA(dc, text, -1, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        EndPaint(window, &paint);
        return 0;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

// Created holding one reference for its creator; when the count reaches zero it logs "release",
// destroys its view and deletes itself.
class Player final : public IMoviePlayer {
  public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
        if (out == nullptr) return E_POINTER;
        if (IsEqualGUID(id, IID_IUnknown) || IsEqualGUID(id, kMoviePlayerInterface)) {
            *out = static_cast<IMoviePlayer*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++references_); }
    ULONG STDMETHODCALLTYPE Release() override {
        const long left = --references_;
        if (left == 0) {
            Record("release");
            // A child window is destroyed with its parent frame, so the handle is checked before
            // DestroyWindow.
            if (view_ != nullptr && IsWindow(view_)) DestroyWindow(view_);
            delete this;
        }
        return static_cast<ULONG>(left);
    }

    // Logs before the failure check, so a failing call still appears in the log. A view is created
    // when there is none, when it was destroyed, or when the frame differs; in each case it is
    // then sized to the frame's client area, raised and shown.
    HRESULT STDMETHODCALLTYPE ShowIn(HWND frame) override {
        Record("show");
        if (Fails("ShowIn")) return E_FAIL;
        RECT client{};
        GetClientRect(frame, &client);
        if (view_ == nullptr || !IsWindow(view_) || GetParent(view_) != frame) {
            // Created without WS_VISIBLE; only the SetWindowPos below shows it.
            view_ = CreateWindowExA(0, kViewClass, "", WS_CHILD, 0, 0, client.right, client.bottom,
                                    frame, nullptr, g_module, nullptr);
            if (view_ == nullptr) return E_FAIL;
            ShowText();
        }
        SetWindowPos(view_, HWND_TOP, 0, 0, client.right, client.bottom, SWP_SHOWWINDOW);
        return S_OK;
    }
    // A null path is logged as "movie " and fails; a valid path shows at once if a view exists.
    HRESULT STDMETHODCALLTYPE SetMovie(const char* path) override {
        Record(std::string("movie ") + (path != nullptr ? path : ""));
        if (Fails("SetMovie") || path == nullptr) return E_FAIL;
        movie_ = path;
        ShowText();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Play() override {
        Record("play");
        if (Fails("Play")) return E_FAIL;
        playing_ = true;
        ShowText();
        return S_OK;
    }
    // Hides the view but keeps it and the movie, so the next ShowIn shows the same window again.
    HRESULT STDMETHODCALLTYPE Stop() override {
        Record("stop");
        if (Fails("Stop")) return E_FAIL;
        playing_ = false;
        if (view_ != nullptr) ShowWindow(view_, SW_HIDE);
        return S_OK;
    }

  private:
    // Example: "C:\x\movie.swf" while playing gives "Playing movie.swf"; a path without a slash is
    // used whole. With no view this does nothing, which is why ShowIn calls it after creating one.
    void ShowText() {
        if (view_ == nullptr) return;
        const std::size_t slash = movie_.find_last_of("\\/");
        const std::string name = slash == std::string::npos ? movie_ : movie_.substr(slash + 1);
        const std::string text = (playing_ ? "Playing " : "Stopped ") + name;
        SetWindowTextA(view_, text.c_str());
        InvalidateRect(view_, nullptr, TRUE);
    }

    long references_ = 1;
    HWND view_ = nullptr;
    std::string movie_;
    bool playing_ = false;
};

class Factory final : public IClassFactory {
  public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
        if (out == nullptr) return E_POINTER;
        if (IsEqualGUID(id, IID_IUnknown) || IsEqualGUID(id, IID_IClassFactory)) {
            *out = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // One factory for the library's lifetime.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    // The player starts with one reference, and a successful QueryInterface adds one. The Release
    // then leaves the caller the only reference. On an unknown interface the count falls to zero,
    // and the player is deleted, logging "release".
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID id, void** out) override {
        if (out == nullptr) return E_POINTER;
        *out = nullptr;
        if (outer != nullptr) return CLASS_E_NOAGGREGATION;
        auto* player = new (std::nothrow) Player;
        if (player == nullptr) return E_OUTOFMEMORY;
        const HRESULT result = player->QueryInterface(id, out);
        player->Release();
        return result;
    }
    // Does nothing and reports success.
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

Factory g_factory;

}  // namespace

// The failure switch is checked before the class id, so a "DllGetClassObject" failure reports
// CLASS_E_CLASSNOTAVAILABLE even for the right class.
extern "C" HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID id, REFIID interface_id, void** out) {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (Fails("DllGetClassObject") || !IsEqualGUID(id, kMoviePlayerClass))
        return CLASS_E_CLASSNOTAVAILABLE;
    return g_factory.QueryInterface(interface_id, out);
}

// Registers the view class at attach so ShowIn can create views, and unregisters it at detach.
BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        g_module = instance;
        WNDCLASSA view{};
        view.lpfnWndProc = ViewProc;
        view.hInstance = instance;
        view.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        view.lpszClassName = kViewClass;
        RegisterClassA(&view);
    } else if (reason == DLL_PROCESS_DETACH) {
        UnregisterClassA(kViewClass, instance);
    }
    return TRUE;
}
