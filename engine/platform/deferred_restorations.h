#pragma once

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "handles.h"
#include "light_mode_setup.h"
#include "runner_platform.h"

// Light-mode setups started without waiting: each is restored (LightModeSetup::Restore) on a
// thread of its own once its program has ended, under a redirection guard that thread makes.
// The owner's destruction waits for every restoration, so an engine that reaches its end
// before a nested setup it started leaves only after putting the light-mode file back.
class DeferredRestorations {
  public:
    DeferredRestorations() = default;
    DeferredRestorations(const DeferredRestorations&) = delete;
    DeferredRestorations& operator=(const DeferredRestorations&) = delete;
    ~DeferredRestorations();

    // Restores `setup` once `process` has ended.
    void After(FileHandle process, std::unique_ptr<LightModeSetup> setup, GuardMaker guard);

  private:
    std::mutex lock_;
    std::vector<std::thread> waiting_;
};
