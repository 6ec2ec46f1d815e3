#pragma once

#include <memory>
#include <string>

// The runnable setup that Run Light Mode Setup makes of a light-mode file F (a compiled setup
// without the engine), and the way back to F.
//
// Build: the engine's own file up to its overlay start (the engine without its appended
// script), then the whole of F, written to F + ".to"; F renamed to F + ".nox" and F + ".to" to
// F; "qor.dll" copied from the engine's folder into F's folder when that folder has none (an
// existing one, such as the engine's own when F lies beside it, is used as it is). A step that
// fails undoes the earlier ones, so F's bytes are always at F or at F + ".nox", and no ".to"
// is left.
//
// Restore: the built file and the copied "qor.dll" deleted, F + ".nox" renamed back to F. The
// built file may still be held for a moment after the program that ran it ended, so its
// deletion and the rename are tried for a few seconds; when it cannot be deleted, F's bytes stay at F + ".nox"
// (said in a diagnostic line).
class LightModeSetup {
  public:
    // The built setup, or nothing (everything undone) when a step failed; the failure is a
    // diagnostic line.
    static std::unique_ptr<LightModeSetup> Build(const std::string& engine,
                                                 const std::string& file);
    LightModeSetup(const LightModeSetup&) = delete;
    LightModeSetup& operator=(const LightModeSetup&) = delete;

    // Restore, once; true when F is back in place.
    bool Restore();

  private:
    LightModeSetup(std::string file, std::string copied_library)
        : file_(std::move(file)), copied_library_(std::move(copied_library)) {}

    std::string file_;
    std::string copied_library_;  // the "qor.dll" this setup copied; empty when none
    bool restored_ = false;
};
