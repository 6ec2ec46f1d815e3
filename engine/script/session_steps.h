#pragma once

#include <optional>
#include <string>

#include "run_context.h"

// The operations of the setup session that the runner calls at fixed points of a run, in the
// order of the run. Other subsystems supply them by overriding. ClearComponents and
// DefinePredefinedComponent act on the component model; the setup instance (setup_instance.h)
// gives Bootstrap, PatchMode, ResumeCleanup, RefreshUninstallLink and WriteInstanceData, and the
// setup program (setup_startup.cpp) FreeDialogs and EnsureMedia (media_acquisition.h);
// CloseTextFile closes the text file of Read from Text File and HideTrayIcon hides the wizard's
// tray icon; every other default does nothing. Every member is defined here, so that the
// command families, which run Bootstrap and EnsureMedia through these steps, need no part of
// the runner's library.
// Runs with these defaults alone (tests of the runner) declare none of PRODUCTCODE,
// REVISIONCODE, UNINSTALLLINK, DATADIR, NEEDSUPGRADE, MAINTENANCE and NEWINSTANCE.
class SessionSteps {
  public:
    virtual ~SessionSteps() = default;

    // Prologue, in this order.
    // Empties the component model and fills its sizes from the script's component sizes; the
    // installed baseline becomes 0.
    virtual void ClearComponents(RunContext& run) {
        run.components.Reset(run.script.ComponentSizes);
    }
    // Identity, folders, maintenance detection, the Bootstrap variables, the instance data.
    virtual void Bootstrap(RunContext&) {}
    // Defines "ZOND-PREDEF-COMPONENT", selected, as Define Component defines a component.
    virtual void DefinePredefinedComponent(RunContext& run) {
        run.components.Define(kPredefinedComponent, "", true);
    }
    // The instance data of the installed product, when the patch package exists.
    virtual void PatchMode(RunContext&) {}
    // Removes the resume entries from the Run keys.
    virtual void ResumeCleanup(RunContext&) {}

    // Before every statement: the value of UNINSTALLLINK for these inputs, or nothing to keep
    // the variable as it is. The runner asks again only when the inputs change or a statement
    // may have changed the system (a file, the registry).
    struct UninstallLinkInputs {
        std::string all_users;  // ALLUSERS as read
        std::string title;      // TITLE as read
        bool operator==(const UninstallLinkInputs&) const = default;
    };
    virtual std::optional<std::string> RefreshUninstallLink(RunContext&,
                                                            const UninstallLinkInputs&) {
        return std::nullopt;
    }

    // Makes a statement's media folder present (plug-in libraries in media, layout 2; the
    // "OFFLINE\" block before Apply Changes): empty when it is, else the failure's text.
    virtual std::string EnsureMedia(RunContext&, const Statement&) { return {}; }

    // End of the run, in this order. Failures of the first two are ignored by the runner.
    virtual void CloseTextFile(RunContext& run) { run.session.text_file.Close(); }
    virtual void HideTrayIcon(RunContext& run) { run.dialogs.HideTrayIcon(); }
    virtual void FreeDialogs(RunContext&) {}
    // Writes the instance data (nothing when the product was removed in this run or the
    // persistent-variable list is empty).
    virtual void WriteInstanceData(RunContext&) {}
};
