/*
 * Runs a plug-in statement. LibraryPath picks where the library lives from the statement's media
 * folder and the script's media layout, and may ask the user to locate the setup sources.
 * RunPluginStatement then passes the library, parameter 1 and the whole variable store to the
 * executor, and imports the returned variables back into the store. A library that cannot be
 * located ends the statement with a ScriptError, while a located path with no file behind it only
 * shows a message.
 */
#include "plugin_statement.h"

#include <optional>

#include "script_error.h"

namespace {

std::string WithTrailingBackslash(std::string folder) {
    // An empty folder stays empty, so the candidate becomes media + name with no folder in front.
    if (!folder.empty() && folder.back() != '\\') folder += '\\';
    return folder;
}

// The library below the original setup sources that the user points at; nothing when the user
// cancels first. `media` and `name` are M and P.
std::optional<std::string> LocateOriginalSources(RunContext& run, PluginServices& services,
                                                 const std::string& media,
                                                 const std::string& name) {
    const std::string prompt =
        run.translations.Message("Please locate your original setup sources to continue operation");
    // Asks again after every folder that lacks the library; only a cancel leaves the loop without
    // a path.
    for (;;) {
        const std::optional<std::string> folder =
            services.platform.BrowseForFolder(prompt, run.session.dialog_window);
        if (!folder) return std::nullopt;
        const std::string candidate = WithTrailingBackslash(*folder) + media + name;
        if (services.platform.FileExists(candidate)) return candidate;
    }
}

std::string LibraryPath(RunContext& run, const Statement& statement, PluginServices& services) {
    const std::string& media = statement.MediaFolder;
    const std::string& name = run.script.GetParameter(statement, 2);
    // Without a media folder the library is taken from the support folder by file name alone, e.g.
    // "sub\tool.dll" gives support folder + "tool.dll".
    if (media.empty()) return run.session.support_folder + FileNamePart(name);
    if (run.script.MediaLayout == 2) {
        // Media that cannot be made present end the statement as a script error: the library
        // would not be found.
        if (std::string failure = services.steps.EnsureMedia(run, statement); !failure.empty()) {
            throw ScriptError(std::move(failure));
        }
        // No existence check here; RunPluginStatement makes it and reports a missing library
        // itself.
        return run.session.bootstrap_data_folder + media + name;
    }
    const std::string path = run.session.bootstrap_data_folder + media + name;
    if (services.platform.FileExists(path)) return path;
    const std::optional<std::string> found = LocateOriginalSources(run, services, media, name);
    if (!found) {
        throw ScriptError(run.translations.Message(
            "Original setup sources required to complete operation, sources not found"));
    }
    // The data folder becomes two levels above the found library: "D:\src\disk1\tool.dll" gives
    // "D:\src\disk1\" and then "D:\src\".
    run.session.data_folder = ParentFolder(ParentFolder(*found));
    return *found;
}

}  // namespace

std::string FileNamePart(std::string_view path) {
    const std::size_t separator = path.find_last_of("\\:");
    return std::string(separator == std::string_view::npos ? path : path.substr(separator + 1));
}

std::string ParentFolder(std::string_view path) {
    // The trailing backslash is dropped first, so "C:\a\b\" and "C:\a\b" both give "C:\a\"; a path
    // with no backslash gives an empty string.
    if (!path.empty() && path.back() == '\\') path.remove_suffix(1);
    const std::size_t separator = path.find_last_of('\\');
    if (separator == std::string_view::npos) return {};
    return std::string(path.substr(0, separator + 1));
}

void RunPluginStatement(RunContext& run, const Statement& statement, PluginServices& services) {
    const std::string path = LibraryPath(run, statement, services);
    if (!services.platform.FileExists(path)) {
        if (!run.progress.IsSilent()) {
            services.platform.ShowError(std::string(kPluginMissingMessage),
                                        run.session.MessageCaption(), run.session.dialog_window);
        }
        // A missing library ends the statement without a script error, and silent runs show
        // nothing at all.
        return;
    }
    PluginCall call;
    call.library_path = path;
    call.variables = run.store.Export();
    call.data = run.script.GetParameter(statement, 1);
    call.window = run.session.dialog_window;
    call.progress_text = run.store.ReadOrEmpty("PROGRESSTEXT");
    // True whenever the platform mode is anything other than "Win32".
    call.native_file_system = run.session.platform_mode != "Win32";
    // Whatever the executor hands back is imported, so the plug-in's variable changes reach the
    // store.
    run.store.Import(services.executor.Execute(call));
}
