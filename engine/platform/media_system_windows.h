#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "media_system.h"
#include "progress.h"
#include "translations.h"

// The media acquisition's Windows operations: files and folders, the web download with its
// retry dialogs, TExtractMedia and TCopyMedia run as long operations (the display shows the
// operation's prefix followed by the worker's status, with its percentage as the position),
// and TqorExtract. Dialogs are owned by, and workers wake, the restore target that `owner`
// answers at the moment of the call.
class WindowsMediaSystem : public MediaSystem {
  public:
    WindowsMediaSystem(ProgressState& progress, const Translations& messages,
                       std::function<std::uintptr_t()> owner)
        : progress_(progress), messages_(messages), owner_(std::move(owner)) {}

    bool FileExists(const std::string& path) override;
    bool FolderExists(const std::string& path) override;
    std::vector<std::string> SubFolders(const std::string& folder) override;
    bool MoveFolderFiles(const std::string& source, const std::string& target) override;
    void EmptyFolder(const std::string& folder) override;
    void RemoveFolder(const std::string& folder) override;
    bool WriteEmptyFile(const std::string& path) override;
    bool DeleteFile(const std::string& path) override;
    void Log(const std::string& line) override;

    std::string Download(const std::vector<std::string>& addresses, const std::string& archive,
                         const std::string& progress_prefix,
                         WebDownloadSettings& settings) override;
    MediaOperationEnd ExtractMedia(const MediaExtraction& extraction) override;
    MediaOperationEnd CopyOfflineMedia(const OfflineCopy& copy) override;
    ExtractionRetry AskExtractionRetry() override;

  private:
    HWND Owner() const { return reinterpret_cast<HWND>(owner_ ? owner_() : 0); }

    ProgressState& progress_;
    const Translations& messages_;
    std::function<std::uintptr_t()> owner_;
};
