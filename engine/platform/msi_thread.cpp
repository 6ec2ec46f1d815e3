/*
 * Runs one Windows Installer session on a worker thread: Run guards the transfer file and turns
 * any std::exception into the error flag and text, and Execute then prepares the folders, writes
 * the transfer file, stores the recorded properties into the package, adapts it to the platform
 * and calls RunInstaller. RunInstaller sets up the optional installer log, installs UiHandler with
 * this object as its context, dispatches to Install, Remove or Patch, and always detaches the
 * handler and finishes the log. Every installer message goes through HandleMessage, which feeds
 * shared_.handler_state into the progress record and answers kCancelAnswer once cancel is seen.
 * RunMsiSession drives the thread from the caller's side and folds its results into one answer.
 */
#include "msi_thread.h"

#include <exception>
#include <mutex>
#include <stdexcept>
#include <utility>

#include "comma_text.h"
#include "database_edits.h"
#include "engine_messages.h"
#include "file_system.h"
#include "installer_database.h"
#include "installer_messages.h"
#include "setup_log_windows.h"

namespace {

// MsiQueryProductStateA reports this state for a product installed for the current user or
// machine; any other state counts as not installed.
constexpr INSTALLSTATE kInstalled = INSTALLSTATE_DEFAULT;

// An empty text becomes "\", so an empty folder still ends in a separator.
std::string WithTrailingBackslash(std::string text) {
    if (text.empty() || text.back() != '\\') text.push_back('\\');
    return text;
}

// The short form of a folder with a trailing backslash; the long form, to be quoted, when there
// is no short form or it still holds a blank.
struct ShortFolder {
    // The folder text, always ending in a backslash.
    std::string text;
    // True when the caller must quote the folder on a command line.
    bool quote = false;
};

// For example "C:\Program Files\App" with short form "C:\PROGRA~1\App" gives "C:\PROGRA~1\App\"
// unquoted; with no short form it gives "C:\Program Files\App\" quoted, even where the long form
// has no blank.
ShortFolder ShortFormOf(const std::string& folder) {
    const std::optional<std::string> short_form = ShortPathName(folder);
    if (!short_form) return {WithTrailingBackslash(folder), true};
    ShortFolder result{WithTrailingBackslash(*short_form), false};
    result.quote = result.text.find(' ') != std::string::npos;
    return result;
}

std::string UserTempFolder() {
    char buffer[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathA(MAX_PATH, buffer);
    // A length above MAX_PATH is the size GetTempPathA needs, not a path, so it counts as a
    // failure like zero.
    if (length == 0 || length > MAX_PATH) {
        throw std::runtime_error("GetTempPathA failed (error " + std::to_string(GetLastError()) +
                                 ")");
    }
    return WithTrailingBackslash(std::string(buffer, length));
}

// The user running the setup, as domain + "\" + user name (the process token's account), or
// the plain user name when the account cannot be looked up.
std::string CurrentUserAccount() {
    HANDLE token = nullptr;
    if (OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        DWORD size = 0;
        // The first call, with no buffer, only obtains the needed size; the second fills the
        // buffer.
        GetTokenInformation(token, TokenUser, nullptr, 0, &size);
        std::string buffer(size, '\0');
        std::string account;
        if (size != 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
            const auto* user = reinterpret_cast<const TOKEN_USER*>(buffer.data());
            char name[256] = {};
            char domain[256] = {};
            DWORD name_size = sizeof name;
            DWORD domain_size = sizeof domain;
            SID_NAME_USE use{};
            if (LookupAccountSidA(nullptr, user->User.Sid, name, &name_size, domain, &domain_size,
                                  &use)) {
                account = std::string(domain) + "\\" + name;
            }
        }
        CloseHandle(token);
        // Reached only with the token open; any failure on the token path falls through to
        // GetUserNameA, and an empty result means both ways failed.
        if (!account.empty()) return account;
    }
    char name[257] = {};
    DWORD size = sizeof name;
    if (GetUserNameA(name, &size)) return name;
    return {};
}

// The setup log's system operations, with the installer's own log going to a file beside the
// log during the session: Wine writes an "appended" log from the first byte on, over the
// header, so the session appends the installer's log to the header itself when it ends.
class SessionLogSystem : public WindowsSetupLogSystem {
  public:
    SessionLogSystem(MsiBinding& msi, std::string installer_log)
        : msi_(msi), installer_log_(std::move(installer_log)) {}

    // The path the log system is offered is ignored: the installer always logs into
    // installer_log_, beside the setup log.
    LogStep EnableInstallerLog(std::uint32_t mode, const std::string&,
                               std::uint32_t attributes) override {
        // The old file is removed first so that an appending installer log starts empty and
        // FinishLog copies only this session's output.
        DeleteFileA(installer_log_.c_str());
        const UINT code = msi_.MsiEnableLogA(mode, installer_log_.c_str(), attributes);
        if (code == ERROR_SUCCESS) return {};
        return {false, "MsiEnableLogA failed for \"" + installer_log_ + "\" (error " +
                           std::to_string(code) + ")"};
    }

  private:
    MsiBinding& msi_;
    std::string installer_log_;
};

// Deletes a file when it goes: the transfer file holds every variable, passwords too.
class DeleteWhenDone {
  public:
    // Keeps a reference, not a copy, so the path set later by WriteTransferFile is the one
    // deleted; the referenced string must outlive this object.
    explicit DeleteWhenDone(const std::string& path) : path_(path) {}
    ~DeleteWhenDone() {
        // An empty path means no transfer file was named, so there is nothing to delete.
        if (!path_.empty()) DeleteFileA(path_.c_str());
    }
    DeleteWhenDone(const DeleteWhenDone&) = delete;
    DeleteWhenDone& operator=(const DeleteWhenDone&) = delete;

  private:
    const std::string& path_;
};

}  // namespace

TMSIThread::TMSIThread(ProgressState& progress, MsiSessionInput input, MsiSessionShared shared)
    : LongOperationWorker(progress), input_(std::move(input)), shared_(shared) {}

SessionResults TMSIThread::Results() const {
    // cancelled_ is atomic because MarkCancelled sets it from the starter's thread; the other
    // fields are read only after the done flag.
    return {cancelled_.load(), error_, restart_, error_text_};
}

void TMSIThread::Run() {
    // Constructed before Execute so the transfer file goes on every exit, including early returns
    // and exceptions.
    DeleteWhenDone transfer_file(transfer_path_);
    try {
        Execute();
    } catch (const std::exception& failure) {
        error_ = true;
        error_text_ = failure.what();
    }
    // The error text is completed with the last remembered installer message and the general
    // failure text.
    if (error_) {
        error_text_ =
            SessionErrorText(error_text_, last_message_text_, input_.texts.general_failure);
    }
}

void TMSIThread::Execute() {
    // The variable export is comma text holding names and values in turn, paired up here.
    variables_ = PairsOfFlatList(FromCommaText(input_.variables));
    PrepareFolders();
    {
        const ProgressRecord record = progress_.ReadProgress();
        // Sets the range to 0..100 while keeping the current text and position.
        progress_.StoreProgress(record.text, 0, 100, record.position);
    }
    WriteTransferFile();
    progress_.StoreProgress("Windows Installer", 0, 100, 100);

    if (input_.mode == SessionMode::kInstall) {
        std::optional<NewIdentity> identity;
        // A new instance gets its own product code and package code written into the database.
        if (input_.new_instance) identity = NewIdentity{input_.product_code, input_.revision_code};
        // TakeAll empties the shared table, so the same properties are not written again by a
        // later session.
        const std::vector<InstallerPropertyTable::Pair> pairs = shared_.property_table.TakeAll();
        if (WriteInstallerProperties(shared_.msi, input_.package, pairs, identity) &&
            input_.new_instance) {
            // Reported to the starter only when the database was both written and given a new
            // identity.
            modified_database_ = input_.package;
        }
    }
    AdaptPackagePlatform(shared_.msi, input_.package, input_.platform);

    const bool installed =
        shared_.msi.MsiQueryProductStateA(input_.product_code.c_str()) == kInstalled;
    // A cancel requested during preparation ends the session before the installer is called; the
    // guard in Run still deletes the transfer file.
    if (CancelSeen()) return;
    RunInstaller(installed);
}

void TMSIThread::PrepareFolders() {
    // The package folder already ends in a backslash, so ShortFormOf adds none.
    const ShortFolder msi = ShortFormOf(WithTrailingBackslash(FolderOfPath(input_.package)));
    folders_.msi_folder = msi.text;
    folders_.quote_msi = msi.quote;
    folders_.data_folder = input_.data_folder;
    if (input_.mode == SessionMode::kInstall) {
        // Created first in install mode so that the existence check below can find it and take its
        // short form.
        CreateFolderTree(input_.data_folder);
    } else {
        // Kept as given unless the folder exists; a short form can only be taken of an existing
        // folder.
        folders_.patch_source = input_.patch_source;
        if (FolderExists(input_.patch_source)) {
            const ShortFolder patch = ShortFormOf(input_.patch_source);
            folders_.patch_source = patch.text;
            // quote_data collects the quoting need of both the patch source and the data folder.
            folders_.quote_data = folders_.quote_data || patch.quote;
        }
    }
    if (FolderExists(input_.data_folder)) {
        const ShortFolder data = ShortFormOf(input_.data_folder);
        folders_.data_folder = data.text;
        folders_.quote_data = folders_.quote_data || data.quote;
    }
    // Derived from the final data folder, the short form when one was taken.
    folders_.media_path = MediaPathOf(folders_.data_folder);
}

void TMSIThread::WriteTransferFile() {
    TransferInput transfer;
    transfer.mode = input_.mode;
    transfer.data_folder = folders_.data_folder;
    transfer.media_path = folders_.media_path;
    transfer.patch_source = folders_.patch_source;
    transfer.property_lines = FromCommaText(input_.property_lines);
    transfer.variables = variables_;
    const TransferFile file = BuildTransferFile(
        transfer, [this](std::string_view value) { return shared_.store.PathNormalise(value); });
    silent_ = file.silent;
    title_ = file.title;

    // The product code names the file; one that could name another folder is refused.
    const std::string& code = input_.product_code;
    // Each of these could name the temp folder itself, its parent or a path outside it, for
    // example "..\x" or "C:x".
    if (code.empty() || code == "." || code == ".." ||
        code.find_first_of("\\/:") != std::string::npos) {
        throw std::runtime_error("The product code is not a file name: " + code);
    }
    // For example a temp folder "C:\Temp\" and code "{ABC}" give "C:\Temp\{ABC}", the file the
    // custom actions read.
    transfer_path_ = UserTempFolder() + code;
    const FileResult written = WriteNewFile(transfer_path_, file.text);
    if (!written.ok) throw std::runtime_error(written.error);
}

void TMSIThread::RunInstaller(bool installed) {
    std::optional<SessionLogSystem> log_system;
    if (!input_.log_setting.empty()) {
        // The installer log is a separate file, appended to the setup log by FinishLog.
        installer_log_ = input_.log_setting + ".installer";
        log_system.emplace(shared_.msi, installer_log_);
        LogHeader header;
        header.caption = input_.caption;
        header.variables = input_.variables;
        header.properties = input_.property_lines;
        header.package_path = input_.package;
        header.product_code = input_.product_code;
        header.data_folder = folders_.data_folder;
        header.media_folder = folders_.media_path;
        header.package_folder = folders_.msi_folder;
        // If the header did not enable logging, installer_log_ is cleared so FinishLog neither
        // stops a log nor appends a file.
        if (WriteLogHeader(input_.log_setting, header, *log_system).outcome !=
            LogOutcome::kEnabled) {
            installer_log_.clear();
        }
    }

    MsiBinding& msi = shared_.msi;
    // The internal UI level is set first; messages then reach UiHandler through the external
    // handler registered next.
    msi.MsiSetInternalUI(static_cast<INSTALLUILEVEL>(kInstallerInternalUi), nullptr);
    msi.MsiSetExternalUIA(&TMSIThread::UiHandler, kInstallerMessageFilter, this);
    try {
        if (input_.mode == SessionMode::kPatch) {
            Patch();
        } else if (input_.install) {
            Install(installed);
        } else {
            Remove();
        }
    } catch (...) {
        msi.MsiSetExternalUIA(nullptr, 0, nullptr);
        FinishLog();
        throw;
    }
    // The handler's context is this thread object, which ends with the session.
    msi.MsiSetExternalUIA(nullptr, 0, nullptr);
    FinishLog();
}

void TMSIThread::FinishLog() {
    if (installer_log_.empty()) return;
    // Logging is stopped before the file is appended so that the installer no longer writes into
    // it.
    shared_.msi.MsiEnableLogA(0, nullptr, 0);
    AppendFileTo(installer_log_, input_.log_setting);
    DeleteFileA(installer_log_.c_str());
    installer_log_.clear();
}

void TMSIThread::Install(bool installed) {
    // The install kind follows from whether the product is already installed and whether
    // advertising was asked.
    const std::string command_line = InstallCommandLine(InstallKindOf(installed, input_.advertise),
                                                        AllUsersRequested(variables_), folders_);
    TakeCode(shared_.msi.MsiInstallProductA(input_.package.c_str(), command_line.c_str()));
}

void TMSIThread::Remove() {
    MsiBinding& msi = shared_.msi;
    MsiHandle package(msi);
    const UINT opened = msi.MsiOpenPackageA(input_.package.c_str(), package.out());
    if (opened != ERROR_SUCCESS) {
        // A failure to open the package is classified like any other installer result.
        TakeCode(opened);
        return;
    }
    for (const auto& [name, value] : RemovalProperties(AllUsersRequested(variables_), folders_)) {
        msi.MsiSetPropertyA(package.get(), name.c_str(), value.c_str());
    }
    // Removal runs the INSTALL action on the opened package with the removal properties set; a
    // failing code is an error without classification.
    const UINT code = msi.MsiDoActionA(package.get(), "INSTALL");
    if (code != ERROR_SUCCESS) {
        error_ = true;
        error_text_ = CodeText(code);
        return;
    }
    // A successful removal asks for a restart when the installer scheduled one at the end or
    // immediately.
    restart_ = msi.MsiGetMode(package.get(), MSIRUNMODE_REBOOTATEND) ||
               msi.MsiGetMode(package.get(), MSIRUNMODE_REBOOTNOW);
}

void TMSIThread::Patch() {
    MsiBinding& msi = shared_.msi;
    const std::string command_line = PatchCommandLine(AllUsersRequested(variables_), folders_);
    const char* product = input_.product_code.c_str();
    const char* source = folders_.patch_source.c_str();
    // The source is registered with a null user name and again under the current account; both
    // results are ignored, and only the patch's own result counts.
    msi.MsiSourceListAddSourceA(product, nullptr, 0, source);
    const std::string account = CurrentUserAccount();
    msi.MsiSourceListAddSourceA(product, account.c_str(), 0, source);
    TakeCode(msi.MsiApplyPatchA(input_.package.c_str(), nullptr, INSTALLTYPE_DEFAULT,
                                command_line.c_str()));
}

void TMSIThread::TakeCode(UINT code) {
    // A restart code is success that also asks for a restart; only kError sets the error text.
    switch (ClassifyInstallCode(code)) {
        case InstallerCode::kSuccess:
            break;
        case InstallerCode::kRestart:
            restart_ = true;
            break;
        case InstallerCode::kError:
            error_ = true;
            error_text_ = CodeText(code);
            break;
    }
}

std::string TMSIThread::CodeText(UINT code) const {
    char* buffer = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the buffer and writes its address
    // into buffer, which must be freed with LocalFree.
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_ALLOCATE_BUFFER,
        nullptr, code, 0, reinterpret_cast<LPSTR>(&buffer), 0, nullptr);
    std::string text;
    // Zero length means the code has no system text; the text then stays empty.
    if (length != 0 && buffer != nullptr) text.assign(buffer, length);
    if (buffer != nullptr) LocalFree(buffer);
    return TrimmedSystemText(text);
}

bool TMSIThread::CancelSeen() {
    // Once seen, cancel stays set: the flag is never cleared here.
    if (progress_.IsCancelRequested() || IsCancelled()) cancelled_.store(true);
    return cancelled_.load();
}

bool TMSIThread::ProgressCallback() {
    const InstallerProgress& state = shared_.handler_state;
    // Publishes the handler's current action text, total and position to the shared progress
    // record.
    progress_.StoreProgress(state.ActionText(), 0, state.Total(), state.Position());
    Report(-1, {});
    // False ends the message handling with a cancel answer.
    return !CancelSeen();
}

INT CALLBACK TMSIThread::UiHandler(LPVOID context, UINT type, LPCSTR message) {
    // Nothing may leave this function as an exception: the installer's code is between it and
    // the session thread.
    try {
        // The context is the this pointer registered in RunInstaller.
        return static_cast<TMSIThread*>(context)->HandleMessage(type, message);
    } catch (...) {
        // Zero is returned for a message whose handling threw.
        return 0;
    }
}

int TMSIThread::HandleMessage(UINT type, const char* message) {
    // A null message is handled as empty text.
    const std::string_view text = message != nullptr ? message : "";
    const InstallerMessageRule& rule = RuleOfMessageKind(MessageKindOf(type));
    InstallerProgress& state = shared_.handler_state;
    int answer = rule.answer;
    // The remembered text completes the error text in Run when the session fails.
    if (rule.remember) last_message_text_ = text;
    switch (rule.action) {
        case HandlerAction::kBox:
            // A silent session shows no box and answers with the rule's default answer.
            if (!silent_) answer = ShowBox(type, rule, text);
            break;
        case HandlerAction::kActionStart:
            state.ActionStart(text);
            break;
        case HandlerAction::kActionData:
            state.ActionData(text);
            break;
        case HandlerAction::kProgress:
            state.Progress(text);
            break;
        case HandlerAction::kAnswer:
            break;
    }
    // Even an answered box yields to a cancel seen during or after it.
    if (!ProgressCallback()) return kCancelAnswer;
    return answer;
}

int TMSIThread::ShowBox(std::uint32_t type, const InstallerMessageRule& rule,
                        std::string_view message) {
    const InstallerTexts& texts = input_.texts;
    std::string_view prefix;
    // The prefix follows the message kind; kinds not listed get none.
    switch (MessageKindOf(type)) {
        case 0x00:
            prefix = texts.fatal_error;
            break;
        case 0x01:
            prefix = texts.error;
            break;
        case 0x02:
            prefix = texts.warning;
            break;
        case 0x05:
            prefix = texts.files_in_use;
            break;
        case 0x07:
            prefix = texts.out_of_disk_space;
            break;
        default:
            break;
    }
    const std::string text =
        BoxTextOf(rule.prefix_line == 0 ? std::string_view() : prefix, message);
    const UINT flags = BoxFlagsOf(type, rule.icon);
    if (MessageKindOf(type) == 0x01) {
        return MessageBoxExA(input_.owner_window, text.c_str(), title_.c_str(), flags, 0);
    }
    return MessageBoxA(input_.owner_window, text.c_str(), title_.c_str(), flags);
}

InstallerTexts InstallerTextsOf(const Translations& translations) {
    InstallerTexts texts;
    texts.fatal_error = translations.Message("Fatal Error");
    texts.error = translations.Message("Error");
    texts.warning = translations.Message("Warning");
    texts.files_in_use = translations.Message("Files in Use");
    texts.out_of_disk_space = translations.Message("Out of Disk Space");
    texts.general_failure = translations.Message("General setup failure");
    return texts;
}

MsiSessionOutcome RunMsiSession(ProgressState& progress, const MsiSessionInput& input,
                                MsiSessionShared shared, HWND wake_window) {
    std::string previous_folder;
    if (!input.working_folder.empty()) {
        char buffer[MAX_PATH + 1] = {};
        const DWORD length = GetCurrentDirectoryA(MAX_PATH, buffer);
        if (length != 0 && length <= MAX_PATH) previous_folder.assign(buffer, length);
        SetCurrentDirectoryA(input.working_folder.c_str());
    }

    TMSIThread thread(progress, input, shared);
    std::string start_error;
    const bool ran =
        RunLongOperation(progress, thread, wake_window, KeepStoredProgress(), &start_error);
    // A cancel requested while the thread ran marks the session cancelled even if the thread did
    // not see it.
    if (progress.IsCancelRequested()) thread.MarkCancelled();

    if (!previous_folder.empty()) SetCurrentDirectoryA(previous_folder.c_str());

    MsiSessionOutcome outcome;
    if (!ran) {
        // When the thread could not be run, the answer is the session error with the start error
        // text.
        outcome.answer = kSessionError;
        outcome.error_text = start_error;
        return outcome;
    }
    SessionResults results = thread.Results();
    // A failure recorded by the long-operation worker becomes the error only when the session
    // itself reported none.
    if (!thread.Failure().empty() && !results.error) {
        results.error = true;
        results.error_text = thread.Failure();
    }
    outcome.answer = SessionAnswerOf(results);
    outcome.error_text = results.error_text;
    outcome.modified_database = thread.ModifiedDatabase();
    return outcome;
}
