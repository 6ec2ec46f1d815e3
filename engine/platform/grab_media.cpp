/*
 * Downloads one file to a target path on a worker thread, trying each address in turn until one
 * succeeds or the download is stopped. Each attempt uses the URL moniker transport while it is
 * available and HTTP otherwise. The outcome is left in end_.
 */
#include "grab_media.h"

#include <windows.h>

#include "diagnostics.h"
#include "file_system.h"

TGrabMedia::TGrabMedia(ProgressState& progress, std::vector<std::string> addresses,
                       std::string target, WebDownloadSettings settings, DownloadTexts texts,
                       std::string moniker_library)
    : LongOperationWorker(progress),
      addresses_(std::move(addresses)),
      target_(std::move(target)),
      settings_(std::move(settings)),
      texts_(std::move(texts)),
      moniker_library_(std::move(moniker_library)) {}

void TGrabMedia::Run() {
    // Failure is the default, so an empty list or running out of addresses ends as a failure.
    end_ = DownloadEnd::kFailure;
    // A folder that cannot be created is only logged; the attempts still run.
    if (const FileResult folder = CreateFolderTree(FolderOfPath(target_)); !folder.ok) {
        LogDiagnostic("web download: " + folder.error);
    }
    // Without the moniker transport, the form gets an empty library name.
    TqorWebForm form(texts_, settings_.moniker_available ? moniker_library_ : std::string());
    for (const std::string& address : addresses_) {
        // Empty addresses are skipped and are not logged as failures.
        if (address.empty()) continue;
        const TransportResult result = Attempt(form, address);
        if (result.end == TransportResult::End::kSuccess) {
            end_ = DownloadEnd::kSuccess;
            return;
        }
        if (result.end == TransportResult::End::kStopped) {
            end_ = DownloadEnd::kCancelled;
            return;
        }
        LogDiagnostic("web download of \"" + address + "\" failed: " + result.reason);
    }
}

TransportResult TGrabMedia::Attempt(TqorWebForm& form, const std::string& address) {
    // The transports report every block received; waking the main thread (a message sent
    // between threads) each time would cost more than the data. The display is woken at most
    // every kWakeInterval and takes the last report after the download in any case.
    const DownloadProgress report = [this, last_wake = ULONGLONG{0}](
                                        int percentage, const std::string& status) mutable {
        // last_wake starts at 0 and lives as long as this attempt's callback, so each address
        // starts its own throttle; times are GetTickCount64 milliseconds.
        const ULONGLONG now = GetTickCount64();
        if (now - last_wake < kWakeInterval) return Store(percentage, status);
        last_wake = now;
        return Report(percentage, status);
    };
    // Turning the flag off in settings_ keeps the later addresses of this run on HTTP without
    // checking the library again.
    if (settings_.moniker_available && !form.Light.Available()) {
        LogDiagnostic("web download: urlmon.dll or its download functions are missing; HTTP "
                      "is used for the rest of the run");
        settings_.moniker_available = false;
    }
    if (settings_.moniker_available) {
        return form.Light.Download(address, target_, settings_.resume, settings_.cache_file,
                                   report);
    }
    return form.Http.Download(address, target_, settings_.proxy, settings_.resume, report);
}
