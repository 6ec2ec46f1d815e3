#pragma once

#include <string>

#include "long_operation.h"
#include "media_system.h"

// TCopyMedia: the offline copy. The files below source + "offline\" (to data folder +
// "offline\" + their path below it), then those below source + "mergemod\" (to data folder +
// their path below it), each listed recursively in the file system's order. For the file of
// index i (from 1) of n: the percentage (i - 1) × 100 / n + 1 and the status "name, N%
// complete" are reported; a cancel stops the copy; the target folder is created; a missing
// target is made by moving the file when the copy allows that, otherwise (or when the move
// fails) by copying it without overwriting; a target that still does not exist ends the copy
// with failure. A source with neither folder copies nothing and succeeds: a setup whose package
// carries its files has no offline media.
class TCopyMedia : public LongOperationWorker {
  public:
    // `complete` is the engine message "% complete".
    TCopyMedia(ProgressState& progress, OfflineCopy copy, std::string complete);

    const MediaOperationEnd& End() const { return end_; }

  protected:
    void Run() override;

  private:
    const OfflineCopy copy_;
    const std::string complete_;
    MediaOperationEnd end_;
};
