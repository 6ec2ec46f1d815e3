#include "long_operation.h"

#include <process.h>

#include <exception>
#include <mutex>
#include <utility>

#include "diagnostics.h"
#include "handles.h"
#include "wait_step.h"

WorkerProgress LongOperationWorker::Progress() const {
    std::lock_guard hold(progress_.Lock());
    return progress_report_;
}

bool LongOperationWorker::Store(int percentage, std::string status) {
    std::lock_guard hold(progress_.Lock());
    progress_report_.percentage = percentage;
    progress_report_.status = std::move(status);
    return !cancel_.load();
}

bool LongOperationWorker::Report(int percentage, std::string status) {
    const bool go_on = Store(percentage, std::move(status));
    Wake();
    return go_on;
}

void LongOperationWorker::Wake() const {
    if (wake_window_) SendMessageA(wake_window_, WM_NULL, 0, 0);
}

unsigned __stdcall LongOperationWorker::ThreadMain(void* parameter) {
    auto* worker = static_cast<LongOperationWorker*>(parameter);
    try {
        worker->Run();
    } catch (const std::exception& failure) {
        worker->failure_ = failure.what();
    } catch (...) {
        worker->failure_ = "unexpected failure in a long operation";
    }
    worker->done_.store(true);
    return 0;
}

StoreStep StoreWorkerStatus(std::string prefix) {
    return [prefix = std::move(prefix)](ProgressState& progress, const WorkerProgress& report) {
        progress.StoreProgress(prefix + report.status, 0, 100, report.percentage);
    };
}

StoreStep KeepStoredProgress() {
    return [](ProgressState& progress, const WorkerProgress&) {
        progress.StoreProgress(kKeepProgress, 0, 0, 0);
    };
}

bool RunLongOperation(ProgressState& progress, LongOperationWorker& worker, HWND wake_window,
                      const StoreStep& store_step, std::string* error) {
    {
        std::lock_guard hold(progress.Lock());
        worker.progress_report_ = {};
    }
    worker.failure_.clear();
    worker.done_.store(false);
    worker.cancel_.store(false);
    worker.wake_window_ = wake_window;
    // A long operation inside another (a media acquisition's download and extraction) leaves
    // the flag as it found it.
    const bool outer_operation = progress.IsLongOperation();
    progress.SetLongOperation(true);

    const KernelHandle thread(reinterpret_cast<HANDLE>(
        _beginthreadex(nullptr, 0, &LongOperationWorker::ThreadMain, &worker, 0, nullptr)));
    if (!thread.get()) {
        progress.SetLongOperation(outer_operation);
        if (error) *error = LastCallFailure("_beginthreadex");
        return false;
    }
    // A failure of the store step (a script error) leaves only after the worker has ended:
    // the worker lives in the caller's frame, which the error would unwind while it runs.
    std::exception_ptr store_failure;
    const auto store_once = [&] {
        if (store_failure) return;
        try {
            store_step(progress, worker.Progress());
        } catch (...) {
            store_failure = std::current_exception();
        }
    };
    while (!worker.IsDone()) {
        store_once();
        WaitStep(progress, thread.get());
        worker.cancel_.store(progress.IsCancelRequested());
    }
    WaitForThreadDeliveringSentMessages(thread.get());
    // The worker's last report may have come after the last pass: it is what stays shown.
    store_once();
    progress.SetLongOperation(outer_operation);
    if (store_failure) std::rethrow_exception(store_failure);
    return true;
}
