// The Flash frame of a wizard dialog: it hosts the player control found at the path the model
// gives (the dialogs folder + "flash.ocx") and plays the model's movie in it. Without a player,
// without a movie, or when the player fails, the frame shows its caption.
#include "control_window.h"

#include <vector>

#include "diagnostics.h"

// ---- The player control ------------------------------------------------------------------------

bool MoviePlayerHost::Load(const std::string& path) {
    Unload(frame_);
    path_ = path;
    if (path.empty()) return false;
    // A missing or broken library must not bring up the system's error boxes.
    const UINT old_mode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    library_ = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    SetErrorMode(old_mode);
    if (library_ == nullptr) {
        LogDiagnostic("Flash frame: no player control at " + path + " (err=" +
                      std::to_string(GetLastError()) + ")");
        return false;
    }
    const auto get_class_object =
        reinterpret_cast<GetClassObjectFunction>(
            reinterpret_cast<void*>(GetProcAddress(library_, "DllGetClassObject")));
    if (get_class_object == nullptr) return Fail("DllGetClassObject", E_NOINTERFACE, nullptr);
    IClassFactory* factory = nullptr;
    HRESULT result = get_class_object(kMoviePlayerClass, IID_IClassFactory,
                                      reinterpret_cast<void**>(&factory));
    if (FAILED(result) || factory == nullptr) {
        return Fail("DllGetClassObject", FAILED(result) ? result : E_POINTER, nullptr);
    }
    void* object = nullptr;
    result = factory->CreateInstance(nullptr, kMoviePlayerInterface, &object);
    factory->Release();
    if (FAILED(result) || object == nullptr) {
        return Fail("IClassFactory::CreateInstance", FAILED(result) ? result : E_POINTER, nullptr);
    }
    player_ = static_cast<IMoviePlayer*>(object);
    return true;
}

bool MoviePlayerHost::Play(HWND frame, const std::string& movie) {
    if (player_ == nullptr) return false;
    HRESULT result = player_->ShowIn(frame);
    frame_ = frame;
    if (result != S_OK) return Fail("ShowIn", result, frame);
    if (movie == movie_) return true;
    if ((result = player_->SetMovie(movie.c_str())) != S_OK) return Fail("SetMovie", result, frame);
    if ((result = player_->Play()) != S_OK) return Fail("Play", result, frame);
    movie_ = movie;
    return true;
}

void MoviePlayerHost::Stop() {
    if (player_ == nullptr || movie_.empty()) return;
    movie_.clear();
    if (const HRESULT result = player_->Stop(); result != S_OK) Fail("Stop", result, frame_);
}

bool MoviePlayerHost::Fail(const char* call, HRESULT result, HWND frame) {
    LogDiagnostic("Flash frame: the player control " + path_ + " failed in " + call + " (" +
                  HresultText(result) + ")");
    Unload(frame);
    return false;
}

void MoviePlayerHost::Unload(HWND frame) {
    if (player_ != nullptr) player_->Release();
    player_ = nullptr;
    movie_.clear();
    if (library_ != nullptr) {
        // Windows whose procedure lives in the library cannot outlive it.
        if (frame != nullptr && IsWindow(frame)) {
            std::vector<HWND> left;
            for (HWND child = GetWindow(frame, GW_CHILD); child != nullptr;
                 child = GetWindow(child, GW_HWNDNEXT)) {
                if (reinterpret_cast<HMODULE>(GetWindowLongPtrA(child, GWLP_HINSTANCE)) == library_)
                    left.push_back(child);
            }
            for (HWND child : left) DestroyWindow(child);
        }
        FreeLibrary(library_);
    }
    library_ = nullptr;
    frame_ = nullptr;
}

// ---- The frame ---------------------------------------------------------------------------------

// Shows the model's player and movie: the player is loaded again when its path changed (or when
// the last attempt failed), and plays the movie; with none, the frame paints its caption.
void WindowedControl::ShowMovie() {
    if (window_ == nullptr || !Is(ControlKind::kFlashFrame)) return;
    if (player_.Path() != PlayerPath() || !player_.Loaded()) player_.Load(PlayerPath());
    if (Movie().empty() || !player_.Play(window_, Movie())) player_.Stop();
    InvalidateRect(window_, nullptr, TRUE);
}

void WindowedControl::PaintMovieFrame(HDC dc, const RECT& client) {
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &client, nullptr, 0, nullptr);
    RECT rect = client;
    DrawEdge(dc, &rect, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    InflateRect(&rect, -4, -4);
    const std::string caption = Text();
    SetBkMode(dc, TRANSPARENT);
    // The caption centred as a block of wrapped lines.
    RECT measured = rect;
    DrawTextA(dc, caption.c_str(), -1, &measured, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX | DT_CALCRECT);
    const int height = measured.bottom - measured.top;
    if (height < rect.bottom - rect.top) rect.top += (rect.bottom - rect.top - height) / 2;
    DrawTextA(dc, caption.c_str(), -1, &rect, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
}
