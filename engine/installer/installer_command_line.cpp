/*
 * Builds what the installer session passes to Windows Installer besides the package: the media
 * path, the install and patch command lines and the removal's properties. All of them read one
 * SessionFolders, whose two quote flags decide every quoting, and MediaPathOf supplies its
 * media_path beforehand. Every argument ends in a blank, so the pieces are concatenated as they
 * are and each command line ends with a blank.
 */
#include "installer_command_line.h"

namespace {

std::string Quoted(std::string_view text) {
    std::string quoted = "\"";
    quoted.append(text).append("\"");
    return quoted;
}

std::string QuotedWhen(bool quote, std::string_view text) {
    return quote ? Quoted(text) : std::string(text);
}

// NAME=value and a blank.
std::string Argument(std::string_view name, std::string_view value) {
    // The value goes in as given, so any quoting must already be applied, as in SRCDIR="C:\My
    // Setup\data\" followed by a blank.
    std::string argument(name);
    argument.append("=").append(value).append(" ");
    return argument;
}

// Only the left side is upper-cased, so the right side must be passed in upper case, as "ALLUSERS"
// is.
bool IsAsciiLetterCaseEqual(std::string_view left, std::string_view right) {
    if (left.size() != right.size()) return false;
    for (std::size_t i = 0; i < left.size(); ++i) {
        char a = left[i];
        if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 'a' + 'A');
        if (a != right[i]) return false;
    }
    return true;
}

// The drive of a path: "C:" or the "\\server\share" of a network path; empty otherwise.
std::string_view DriveOf(std::string_view path) {
    if (path.size() >= 2 && path[1] == ':') return path.substr(0, 2);
    if (path.starts_with("\\\\")) {
        const std::size_t server_end = path.find('\\', 2);
        // A bare "\\server", or "\\server\share" with no backslash after the share, is taken whole
        // as the drive.
        if (server_end == std::string_view::npos) return path;
        const std::size_t share_end = path.find('\\', server_end + 1);
        return share_end == std::string_view::npos ? path : path.substr(0, share_end);
    }
    return {};
}

}  // namespace

std::string MediaPathOf(std::string_view data_folder) {
    std::string_view folder = data_folder;
    // Without this the search below would stop at the trailing backslash instead of the one before
    // the last folder name.
    if (folder.ends_with('\\')) folder.remove_suffix(1);
    // For "C:\Setup\data" the last backslash is at index 8, giving the parent "C:\Setup\"; DriveOf
    // then strips "C:" to leave "\Setup\".
    const std::size_t last = folder.find_last_of("\\:");
    std::string parent(last == std::string_view::npos ? std::string_view()
                                                      : folder.substr(0, last + 1));
    // With no separator at all the parent is empty and the result is "\".
    if (!parent.ends_with('\\')) parent.push_back('\\');
    return parent.substr(DriveOf(parent).size());
}

std::string SourceList(const SessionFolders& folders) {
    std::string list = folders.data_folder + ";" + folders.msi_folder;
    // If either folder needs quoting, the whole list is enclosed once, not each folder on its own.
    return QuotedWhen(folders.quote_data || folders.quote_msi, list);
}

std::string AllUsersArgument(bool all_users) {
    return all_users ? "ALLUSERS=1 " : "ALLUSERS=\"\" ";
}

bool AllUsersRequested(const std::vector<std::pair<std::string, std::string>>& variables) {
    for (const auto& [name, value] : variables) {
        // The first matching name decides, and only exactly "TRUE" counts, so "true" gives false.
        if (IsAsciiLetterCaseEqual(name, "ALLUSERS")) return value == "TRUE";
    }
    return false;
}

InstallKind InstallKindOf(bool installed, bool advertise) {
    if (installed) return InstallKind::kReinstall;
    return advertise ? InstallKind::kAdvertise : InstallKind::kInstall;
}

std::string InstallCommandLine(InstallKind kind, bool all_users, const SessionFolders& folders) {
    std::string line;
    switch (kind) {
        case InstallKind::kReinstall:
            line = "REINSTALL=ALL REINSTALLMODE=vomus ";
            break;
        case InstallKind::kAdvertise:
            line = "ADVERTISE=ALL ";
            break;
        case InstallKind::kInstall:
            line = "ADDLOCAL=ALL ";
            break;
    }
    line += AllUsersArgument(all_users);
    line += "ARPSYSTEMCOMPONENT=1 ARPNOREMOVE=1 ARPNOMODIFY=1 ARPNOREPAIR=1 ";
    line += Argument("SRCDIR", QuotedWhen(folders.quote_data, folders.data_folder));
    line += Argument("SOURCELIST", SourceList(folders));
    line += Argument("MEDIAPACKAGEPATH", QuotedWhen(folders.quote_data, folders.media_path));
    line += "REBOOT=R ";
    return line;
}

std::string PatchCommandLine(bool all_users, const SessionFolders& folders) {
    std::string line = "ADDLOCAL=ALL ";
    line += AllUsersArgument(all_users);
    line += Argument("SRCDIR", QuotedWhen(folders.quote_data, folders.patch_source));
    line += Argument("SRCDIREX", QuotedWhen(folders.quote_data, folders.patch_source));
    return line;
}

std::vector<std::pair<std::string, std::string>> RemovalProperties(bool all_users,
                                                                   const SessionFolders& folders) {
    // ALLUSERS is the empty string here, while the command lines spell it as ALLUSERS="".
    return {
        {"ALLUSERS", all_users ? "1" : ""},
        {"REMOVE", "ALL"},
        {"SRCDIR", QuotedWhen(folders.quote_data, folders.data_folder)},
        {"SOURCELIST", SourceList(folders)},
        {"MEDIAPACKAGEPATH", QuotedWhen(folders.quote_data, folders.media_path)},
        {"REBOOT", "R"},
    };
}
