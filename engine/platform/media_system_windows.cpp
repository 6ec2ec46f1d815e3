/*
 * Provides the Windows side of media acquisition. File and folder questions go either to Win32
 * calls or to the shared file_system helpers. Download fills a MediaDownload and hands it, with
 * retry dialogs under the same owner window, to DownloadWithRetry. Extraction and offline copy
 * each build a worker and run it through RunMediaWorker, which turns any failure into an exception
 * before the worker's End() is read. AskExtractionRetry maps the TqorExtract dialog's answer onto
 * ExtractionRetry.
 */
#include "media_system_windows.h"

#include <stdexcept>

#include "copy_media_thread.h"
#include "diagnostics.h"
#include "download_retry_dialogs.h"
#include "extract_media_thread.h"
#include "file_system.h"
#include "qor_extract.h"
#include "web_download.h"

namespace {

// Pass count shared by EmptyFolder, which repeats the whole ClearFolderTree call this many times,
// and RemoveFolder, which hands it to RemoveFolderTree.
constexpr int kRemovalPasses = 3;

// Runs the worker as a long operation whose display shows `prefix` and the worker's status.
void RunMediaWorker(ProgressState& progress, LongOperationWorker& worker, HWND owner,
                    const std::string& prefix, const char* name) {
    // A run can fail in two ways, and both raise runtime_error prefixed with `name`, for example
    // "offline copy: <text>". One is RunLongOperation refusing or aborting, with its text in
    // `error`. The other is the worker finishing but recording its own Failure().
    std::string error;
    if (!RunLongOperation(progress, worker, owner, StoreWorkerStatus(prefix), &error)) {
        throw std::runtime_error(std::string(name) + ": " + error);
    }
    // The parentheses build a std::string first, so the const char* `name` is concatenated to a
    // string rather than to a pointer.
    if (!worker.Failure().empty()) throw std::runtime_error(name + (": " + worker.Failure()));
}

}  // namespace

bool WindowsMediaSystem::FileExists(const std::string& path) {
    // A path whose attributes cannot be read counts as absent, and a folder does not count as a
    // file.
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool WindowsMediaSystem::FolderExists(const std::string& path) { return ::FolderExists(path); }

std::vector<std::string> WindowsMediaSystem::SubFolders(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA entry;
    // `folder` must already end in a separator: "C:\\m\\" becomes the pattern "C:\\m\\*", while
    // "C:\\m" would become "C:\\m*" and list siblings instead.
    HANDLE find = FindFirstFileA((folder + "*").c_str(), &entry);
    // A missing or unreadable folder gives an empty list, not an error.
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        const std::string name = entry.cFileName;
        // In a do-while, continue jumps to the condition, so FindNextFileA still advances past "."
        // and "..".
        if (name == "." || name == "..") continue;
        // Reparse-point folders such as junctions are left out, so only real subfolders are
        // listed.
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
            (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
            names.push_back(name);
        }
    } while (FindNextFileA(find, &entry));
    FindClose(find);
    return names;
}

bool WindowsMediaSystem::MoveFolderFiles(const std::string& source, const std::string& target) {
    // The target tree is made first so the move has somewhere to go.
    CreateFolderTree(target);
    return MoveFilesBelow(source, target, nullptr);
}

void WindowsMediaSystem::EmptyFolder(const std::string& folder) {
    for (int pass = 0; pass < kRemovalPasses; ++pass) ClearFolderTree(folder, true);
}

void WindowsMediaSystem::RemoveFolder(const std::string& folder) {
    RemoveFolderTree(folder, kRemovalPasses);
}

bool WindowsMediaSystem::WriteEmptyFile(const std::string& path) {
    // The folder is created first, since WriteNewFile is called with an empty body and reports
    // only through its ok flag.
    CreateFolderTree(FolderOfPath(path));
    return WriteNewFile(path, {}).ok;
}

bool WindowsMediaSystem::DeleteFile(const std::string& path) {
    return DeleteFileA(path.c_str()) != FALSE;
}

void WindowsMediaSystem::Log(const std::string& line) { LogDiagnostic(line); }

std::string WindowsMediaSystem::Download(const std::vector<std::string>& addresses,
                                         const std::string& archive,
                                         const std::string& progress_prefix,
                                         WebDownloadSettings& settings) {
    MediaDownload download;
    download.addresses = addresses;
    download.target = archive;
    download.progress_prefix = progress_prefix;
    // The owner window travels as an integer inside MediaDownload.
    download.owner = reinterpret_cast<std::uintptr_t>(Owner());
    DownloadRetryDialogs questions(messages_, Owner());
    return DownloadWithRetry(progress_, messages_, settings, download, questions);
}

MediaOperationEnd WindowsMediaSystem::ExtractMedia(const MediaExtraction& extraction) {
    // The worker receives the translated "% complete" text for its status.
    TExtractMedia worker(progress_, extraction, messages_.Message("% complete"));
    RunMediaWorker(progress_, worker, Owner(), extraction.progress_prefix, "media extraction");
    // Reached only when RunMediaWorker did not throw, so End() describes a completed run.
    return worker.End();
}

MediaOperationEnd WindowsMediaSystem::CopyOfflineMedia(const OfflineCopy& copy) {
    TCopyMedia worker(progress_, copy, messages_.Message("% complete"));
    RunMediaWorker(progress_, worker, Owner(), copy.progress_prefix, "offline copy");
    return worker.End();
}

ExtractionRetry WindowsMediaSystem::AskExtractionRetry() {
    TqorExtract dialog(messages_, Owner());
    // Any result other than kBitBtn1, including closing the dialog, means cancel. Otherwise the
    // dialog's Download() choice picks between downloading again and extracting again.
    if (dialog.ShowModal() != TqorExtract::kBitBtn1) return ExtractionRetry::kCancel;
    return dialog.Download() ? ExtractionRetry::kDownload : ExtractionRetry::kExtract;
}
