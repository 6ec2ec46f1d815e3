#pragma once

#include <string>
#include <vector>

#include "script_image.h"
#include "web_download_settings.h"

// What the media acquisition needs from the system: folders and files, the download with its
// retry questions, the two worker operations (extraction of a block archive, the offline copy)
// and the extraction retry question. The platform layer gives the Windows operations; tests
// give fakes.

// How a worker operation ended; the failure's text when it failed.
struct MediaOperationEnd {
    enum class End { kSuccess, kFailure, kCancelled };
    End end = End::kFailure;
    std::string failure;

    bool ok() const { return end == End::kSuccess; }
};

// One extraction of a block archive into the data folder (TExtractMedia).
struct MediaExtraction {
    std::string archive;
    std::string password;
    std::string data_folder;  // with a trailing backslash
    bool downloaded = false;  // the archive was downloaded (deleted after a success)
    // The archive's entries of the file list, in table order, already checked to stay inside
    // the data folder.
    std::vector<ScriptFile> placements;
    std::string progress_prefix;  // "Extracting Web Media: " + media folder + CR
};

// One offline copy (TCopyMedia): the files below source + "offline\" and source + "mergemod\".
struct OfflineCopy {
    std::string source;       // with a trailing backslash
    std::string data_folder;  // with a trailing backslash
    // Whether a file may be moved rather than copied: only out of the self-extraction folder,
    // which is temporary; a setup folder of the user keeps its files.
    bool move_allowed = false;
    std::string progress_prefix;  // "Copying: "
};

// The answer of the extraction retry dialog (TqorExtract).
enum class ExtractionRetry { kCancel, kDownload, kExtract };

class MediaSystem {
  public:
    virtual ~MediaSystem() = default;

    virtual bool FileExists(const std::string& path) = 0;
    virtual bool FolderExists(const std::string& path) = 0;
    // The names of the sub-folders of `folder`, in the order the file system lists them.
    virtual std::vector<std::string> SubFolders(const std::string& folder) = 0;
    // Moves every file below `source` to the same place below `target` (each target made
    // writable and deleted first), one by one; stops at the first move that fails (false).
    // The folders emptied by the moves are removed; a folder that still holds anything stays.
    virtual bool MoveFolderFiles(const std::string& source, const std::string& target) = 0;
    // Empties the folder (files and sub-folders, read-only ones made writable; three passes).
    virtual void EmptyFolder(const std::string& folder) = 0;
    // Empties the folder as above and removes it.
    virtual void RemoveFolder(const std::string& folder) = 0;
    // Creates the folder of `path` when missing and an empty file at `path`.
    virtual bool WriteEmptyFile(const std::string& path) = 0;
    virtual bool DeleteFile(const std::string& path) = 0;
    // A line of the diagnostic log.
    virtual void Log(const std::string& line) = 0;

    // Downloads the archive from the first address that answers, asking the retry questions
    // after a failed download: empty on success, otherwise the failure's text.
    virtual std::string Download(const std::vector<std::string>& addresses,
                                 const std::string& archive, const std::string& progress_prefix,
                                 WebDownloadSettings& settings) = 0;
    virtual MediaOperationEnd ExtractMedia(const MediaExtraction& extraction) = 0;
    virtual MediaOperationEnd CopyOfflineMedia(const OfflineCopy& copy) = 0;
    virtual ExtractionRetry AskExtractionRetry() = 0;
};
