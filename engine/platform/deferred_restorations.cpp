/*
 * Runs each deferred restoration on a thread of its own. That thread waits on the process handle,
 * makes the guard, restores, then drops the guard, and the destructor joins every such thread.
 */
#include "deferred_restorations.h"

#include <utility>

DeferredRestorations::~DeferredRestorations() {
    for (std::thread& thread : waiting_) thread.join();
}

void DeferredRestorations::After(FileHandle process, std::unique_ptr<LightModeSetup> setup,
                                 GuardMaker guard) {
    const std::lock_guard<std::mutex> hold(lock_);
    waiting_.emplace_back([process = std::move(process), setup = std::move(setup),
                           guard = std::move(guard)] {
        WaitForSingleObject(process.get(), INFINITE);
        const std::unique_ptr<FileSystemScope> scope = guard();
        setup->Restore();
    });
}
