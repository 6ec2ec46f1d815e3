#include "moniker_transport.h"

#include <objbase.h>
#include <urlmon.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>

#include "diagnostics.h"
#include "download_progress.h"
#include "file_system.h"
#include "moniker_status.h"

namespace {

std::string Narrow(LPCWSTR text) {
    if (text == nullptr || *text == 0) return {};
    const int size = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) return {};
    std::string narrow(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, text, -1, narrow.data(), size, nullptr, nullptr);
    narrow.resize(static_cast<std::size_t>(size) - 1);
    return narrow;
}

std::string SystemMessage(HRESULT code) {
    char* text = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<LPSTR>(&text), 0, nullptr);
    std::string message = length && text ? std::string(text, length) : std::string();
    if (text) LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) {
        message.pop_back();
    }
    return message.empty() ? "error " + std::to_string(code) : message;
}

std::int64_t FileSize(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return -1;
    return static_cast<std::int64_t>((std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow);
}

// COM on the calling thread for one attempt, and the thread's error mode set to fail critical
// errors silently (the process's error mode belongs to every thread); both undone at the end.
class AttemptScope {
  public:
    AttemptScope() : com_(SUCCEEDED(CoInitialize(nullptr))) {
        error_mode_set_ = SetThreadErrorMode(SEM_FAILCRITICALERRORS, &old_error_mode_) != 0;
    }
    ~AttemptScope() {
        if (error_mode_set_) SetThreadErrorMode(old_error_mode_, nullptr);
        if (com_) CoUninitialize();
    }
    AttemptScope(const AttemptScope&) = delete;
    AttemptScope& operator=(const AttemptScope&) = delete;

  private:
    bool com_;
    bool error_mode_set_ = false;
    DWORD old_error_mode_ = 0;
};

// The bind-status callback of one download, also the service's HTTP negotiation. Made on the
// heap and reference-counted: the service may hold it, and even call it, after the download
// call has returned. Detach() ends its use by the attempt; every later call answers E_ABORT
// and touches nothing of the attempt. One lock serialises the calls and the attempt's reads.
class BindCallback final : public IBindStatusCallback, public IHttpNegotiate {
  public:
    BindCallback(const DownloadTexts& texts, DownloadProgress progress)
        : texts_(texts), progress_(texts_), report_(std::move(progress)) {}

    // What the attempt reads after the call, all copied under the lock.
    struct Outcome {
        bool stopped = false;
        int redirections = 0;
        DWORD status = 0;
        std::optional<std::int64_t> announced;
        std::string cache_file;  // the name of status 14, empty without one
        std::exception_ptr caught;
    };
    Outcome Detach() {
        std::lock_guard hold(lock_);
        detached_ = true;
        return outcome_;
    }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
        if (object == nullptr) return E_POINTER;
        if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IBindStatusCallback)) {
            *object = static_cast<IBindStatusCallback*>(this);
        } else if (IsEqualIID(id, IID_IHttpNegotiate)) {
            *object = static_cast<IHttpNegotiate*>(this);
        } else {
            *object = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }

    // IBindStatusCallback
    HRESULT STDMETHODCALLTYPE OnStartBinding(DWORD, IBinding*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetPriority(LONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OnLowResource(DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE OnProgress(ULONG progress, ULONG maximum, ULONG code,
                                         LPCWSTR text) override {
        return Guarded([&] { return Progress(progress, maximum, code, Narrow(text)); });
    }
    HRESULT STDMETHODCALLTYPE OnStopBinding(HRESULT, LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetBindInfo(DWORD* flags, BINDINFO*) override {
        // Always the newest version: a stale cached copy (an earlier error page or a cut-off
        // body) must not stand for the file.
        if (flags) *flags = BINDF_GETNEWESTVERSION;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnDataAvailable(DWORD, DWORD, FORMATETC*, STGMEDIUM*) override {
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnObjectAvailable(REFIID, IUnknown*) override { return S_OK; }

    // IHttpNegotiate
    HRESULT STDMETHODCALLTYPE BeginningTransaction(LPCWSTR, LPCWSTR, DWORD,
                                                   LPWSTR* additional) override {
        if (additional) *additional = nullptr;
        return Guarded([] { return S_OK; });
    }
    HRESULT STDMETHODCALLTYPE OnResponse(DWORD status, LPCWSTR headers, LPCWSTR,
                                         LPWSTR* additional) override {
        if (additional) *additional = nullptr;
        return Guarded([&] {
            outcome_.status = status;
            const std::optional<std::string> length =
                HeaderValue(Narrow(headers), "Content-Length");
            outcome_.announced = length ? ParseLength(*length) : std::nullopt;
            return status >= 400 ? E_ABORT : S_OK;
        });
    }

  private:
    ~BindCallback() = default;

    template <typename Body>
    HRESULT Guarded(const Body& body) {
        std::lock_guard hold(lock_);
        if (detached_) return E_ABORT;
        try {
            return body();
        } catch (...) {
            if (!outcome_.caught) outcome_.caught = std::current_exception();
            return E_ABORT;
        }
    }

    HRESULT Progress(ULONG progress, ULONG maximum, ULONG code, const std::string& text) {
        if (code == kBindStatusCacheFileNameAvailable) outcome_.cache_file = text;
        // Wine follows a redirection without saying so: each new request ("Requesting
        // data") beyond the first counts as one too.
        if (code == kBindStatusRedirecting) ++outcome_.redirections;
        if (code == kBindStatusSendingRequest && ++requests_ > 1) {
            outcome_.redirections = std::max(outcome_.redirections, requests_ - 1);
        }
        if (outcome_.redirections > kMonikerRedirectLimit) return E_ABORT;
        const MonikerReport report = progress_.Notify(progress, maximum, code, text);
        if (!report_(report.percentage, report.status)) {
            outcome_.stopped = true;
            return E_ABORT;
        }
        return S_OK;
    }

    const DownloadTexts texts_;
    MonikerProgress progress_;  // refers to texts_
    const DownloadProgress report_;
    std::atomic<ULONG> references_{1};
    std::mutex lock_;
    bool detached_ = false;
    int requests_ = 0;
    Outcome outcome_;
};

// Our reference to the callback, released when the attempt ends.
struct ReleaseCallback {
    void operator()(BindCallback* callback) const { callback->Release(); }
};

// Copies the downloaded file to the target: the target's folder is made and, when the two
// names differ, an existing target deleted first. A failed copy leaves no target.
bool CopyToTarget(const std::string& cached, const std::string& target) {
    CreateFolderTree(FolderOfPath(target));
    if (lstrcmpiA(cached.c_str(), target.c_str()) == 0) return true;
    DeleteFileA(target.c_str());
    if (CopyFileA(cached.c_str(), target.c_str(), FALSE)) return true;
    DeleteFileA(target.c_str());
    return false;
}

}  // namespace

MonikerTransport::MonikerTransport(DownloadTexts texts, std::string library)
    : texts_(std::move(texts)) {
    if (library.empty()) {
        char folder[MAX_PATH + 1] = {};
        const UINT length = GetSystemDirectoryA(folder, sizeof folder);
        if (length == 0 || length >= sizeof folder) return;
        library = std::string(folder, length) + "\\urlmon.dll";
    }
    library_ = LoadLibraryA(library.c_str());
    if (library_ == nullptr) return;
    if (GetProcAddress(library_, "URLDownloadToFileA") == nullptr) return;
    download_to_cache_ = reinterpret_cast<DownloadToCacheFile>(
        reinterpret_cast<void*>(GetProcAddress(library_, "URLDownloadToCacheFileA")));
}

// urlmon.dll stays loaded for the rest of the process: the service keeps threads and timers
// of its own after a download, which would run into unloaded code.
MonikerTransport::~MonikerTransport() = default;

TransportResult MonikerTransport::Download(const std::string& address, const std::string& target,
                                           bool resume, std::string& cache_file,
                                           const DownloadProgress& progress) const {
    if (!resume && !cache_file.empty()) DeleteFileA(cache_file.c_str());
    const AttemptScope scope;
    const std::unique_ptr<BindCallback, ReleaseCallback> callback(
        new BindCallback(texts_, progress));
    char cached[MAX_PATH] = {};
    const HRESULT result =
        download_to_cache_(nullptr, address.c_str(), cached, sizeof cached, 0, callback.get());
    const BindCallback::Outcome outcome = callback->Detach();
    if (!outcome.cache_file.empty()) cache_file = outcome.cache_file;
    if (outcome.caught) std::rethrow_exception(outcome.caught);
    if (result == E_OUTOFMEMORY) throw std::runtime_error(SystemMessage(result));
    if (outcome.stopped) return TransportResult::Stopped();
    if (outcome.redirections > kMonikerRedirectLimit) {
        return TransportResult::Failure("more than " + std::to_string(kMonikerRedirectLimit) +
                                        " redirections from \"" + address + "\"");
    }
    if (outcome.status >= 400) {
        return TransportResult::Failure("\"" + address + "\" answered " +
                                        std::to_string(outcome.status));
    }
    if (result != S_OK) {
        return TransportResult::Failure("URLDownloadToCacheFileA for \"" + address + "\" gave " +
                                        HresultText(result));
    }
    // The name the call returns is the file; the one of status 14 may lack its extension.
    cached[MAX_PATH - 1] = 0;
    cache_file = cached;
    const std::int64_t size = FileSize(cache_file);
    if (size < 0) {
        return TransportResult::Failure("the cached file \"" + cache_file + "\" is missing");
    }
    if (outcome.announced && size != *outcome.announced) {
        return TransportResult::Failure("the cached file holds " + std::to_string(size) +
                                        " of the announced " + std::to_string(*outcome.announced) +
                                        " bytes");
    }
    if (!CopyToTarget(cache_file, target)) {
        return TransportResult::Failure(LastCallFailure("CopyFileA to \"" + target + "\""));
    }
    return TransportResult::Success();
}
