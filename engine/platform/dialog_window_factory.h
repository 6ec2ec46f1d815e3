#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <span>
#include <string>
#include <tuple>

#include "dialog_control.h"

// The control factory of the engine: controls whose windows are real Win32 windows (common
// controls 6 where the engine's manifest asks for them, our own drawing for kinds without a
// common control). Windows are made when a dialog is first prepared, not when it is loaded: a
// silent run needs only the model, and without an X display Wine cannot make windows at all.
//
// Bounds and fonts are scaled by the system DPI / 96 (forms are designed at 96 DPI); sizes from
// the file are clamped first (control_geometry.h).

// What the windows of every dialog share: the system DPI, the window classes, the fonts.
class DialogWindows {
  public:
    DialogWindows();
    ~DialogWindows();
    DialogWindows(const DialogWindows&) = delete;
    DialogWindows& operator=(const DialogWindows&) = delete;

    // The system DPI (LOGPIXELSX of the screen), read once.
    int Dpi() const { return dpi_; }
    HINSTANCE Instance() const { return instance_; }
    // A font of this face, character height (pixels, negative, already scaled) and style bits
    // (fsBold 1, fsItalic 2, fsUnderline 4, fsStrikeOut 8); kept until the factory ends.
    HFONT FontFor(const std::string& face, int height, int style);
    // A control id for the next child window.
    int NextId() { return ++last_id_; }

    // The window classes of the dialog window and of drawn controls.
    static constexpr const char* kDialogClass = "TPoolTemplate";
    static constexpr const char* kDrawnClass = "QorDrawnControl";

  private:
    int dpi_;
    HINSTANCE instance_;
    HMODULE rich_edit_;
    int last_id_ = 100;
    std::map<std::tuple<std::string, int, int>, HFONT> fonts_;
};

class WindowControlFactory : public ControlFactory {
  public:
    std::unique_ptr<DialogControl> Create(ControlKind kind, std::string name,
                                          DialogControl* parent) override;
    // Makes the windows of a dialog that has none yet: the dialog window (hidden until its
    // Visible is set), then every control in creation order inside its parent's window.
    void BeforePreparation(DialogControl& form,
                           std::span<const std::unique_ptr<DialogControl>> components) override;

    DialogWindows& Windows() { return windows_; }

  private:
    DialogWindows windows_;
};
