#pragma once

#include <string>

#include "long_operation.h"
#include "media_system.h"
#include "runner_platform.h"

// The two extraction workers. Both report, as the extraction goes, the percentage of the
// amounts the archive library gives (done × 100 / total + 1, at most 100; 100 for a total of
// 0) and the status "file name, N% complete" (the file without its folder), and stop the
// extraction once the user has cancelled.

// TExtractMedia: a web media block's archive into the data folder.
//  1. The data folder is created; the archive is extracted whole, with its folders, into a new
//     private folder below the user's temporary folder (never the temporary folder itself, where
//     other files and other setups live); the private folder is removed on every path.
//  2. On success a downloaded archive is deleted, and the file list's placements of the block
//     are applied in order: the file of inner path P goes to data folder + target folder + the
//     file name of P (an existing target made writable and deleted first). A file that an
//     earlier placement moved away is copied from that placement's target instead.
//  3. Everything else of the archive's top folder (named like the archive) is moved, keeping
//     its folders, to data folder + that name.
// A failed move or copy ends the worker with failure.
class TExtractMedia : public LongOperationWorker {
  public:
    // `complete` is the engine message "% complete".
    TExtractMedia(ProgressState& progress, MediaExtraction extraction, std::string complete);

    const MediaOperationEnd& End() const { return end_; }

  protected:
    void Run() override;

  private:
    MediaOperationEnd Extract(const std::string& scratch);
    MediaOperationEnd Place(const std::string& top);

    const MediaExtraction extraction_;
    const std::string complete_;
    MediaOperationEnd end_;
};

// TDirectExtractMedia: Extract 7Zip Archive's worker. Takes the redirection guard on its own
// thread, creates the target folder and extracts every file with the request's settings.
class TDirectExtractMedia : public LongOperationWorker {
  public:
    TDirectExtractMedia(ProgressState& progress, ArchiveExtraction request, GuardMaker guard,
                        std::string complete);

    // After the operation: empty on success, otherwise the failure's text.
    const std::string& ExtractionFailure() const { return failure_; }

  protected:
    void Run() override;

  private:
    const ArchiveExtraction request_;
    const GuardMaker guard_;
    const std::string complete_;
    std::string failure_;
};
