#pragma once

#include <string>
#include <vector>

#include "file_search.h"
#include "long_operation.h"
#include "runner_platform.h"

// TFindAllFilesThread: the worker of Find All Files. It takes the redirection guard on its own
// thread (redirection is switched per thread: a guard held by the main thread would not reach
// the search), runs the recursive search (file_search.h) with the request's flags, waking the
// main thread for every folder it searches, and keeps the paths found. A cancel request
// reaches the search through the worker's cancel flag; the paths found until then are kept.
class TFindAllFilesThread : public LongOperationWorker {
  public:
    TFindAllFilesThread(ProgressState& progress, FileSearchRequest request, GuardMaker guard);

    // The counter and the path found last, for the display.
    FileSearchSnapshot Now() const { return search_.Snapshot(); }
    // After the operation: the paths found, in order.
    std::vector<std::string> TakeResult() { return std::move(result_); }

  protected:
    void Run() override;

  private:
    const FileSearchRequest request_;
    const GuardMaker guard_;
    FileSearchProgress search_;
    std::vector<std::string> result_;
};
