#include "grab_media.h"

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
    end_ = DownloadEnd::kFailure;
    if (const FileResult folder = CreateFolderTree(FolderOfPath(target_)); !folder.ok) {
        LogDiagnostic("web download: " + folder.error);
    }
    TqorWebForm form(texts_, settings_.moniker_available ? moniker_library_ : std::string());
    for (const std::string& address : addresses_) {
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
    const DownloadProgress report = [this](int percentage, const std::string& status) {
        return Report(percentage, status);
    };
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
