/*
 * Runs a plug-in library's RunTimeExecute on a worker thread and collects its text result. Run
 * loads the library under a redirection guard and finds the function. While an ActiveCall marks
 * this worker in g_active, it calls the function twice: first without a buffer to learn the
 * result's length, then with a zeroed buffer one byte longer. The library's progress callback
 * finds the worker only through g_active and hands position and text to Report. Failures go to
 * error_; result_ starts as the variables text and is set back to it when the call throws.
 */
#include "script_thread.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <utility>
#include <vector>

#include "abort_trap.h"
#include "redirection_guard.h"

namespace {

// Its address is handed to every RunTimeExecute call through PluginSlot, so all workers share this
// one slot.
std::int32_t g_plugin_slot = 0;

// The worker whose library is running; the callback has no other way to find it.
std::atomic<TScriptThread*> g_active{nullptr};

// The longest progress text taken from a library; the rest is cut off.
constexpr std::size_t kProgressTextLimit = 64 * 1024;

// Owns a loaded library; frees it when it goes.
class LoadedLibrary {
  public:
    explicit LoadedLibrary(HMODULE module) : module_(module) {}
    ~LoadedLibrary() {
        if (module_) FreeLibrary(module_);
    }
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    HMODULE get() const { return module_; }

  private:
    HMODULE module_;
};

// Marks `worker` as the running plug-in call for the callback while it lives.
class ActiveCall {
  public:
    // g_active holds a single worker, so the callback reaches whichever call was marked last;
    // destruction always sets it back to null.
    explicit ActiveCall(TScriptThread* worker) { g_active.store(worker); }
    ~ActiveCall() { g_active.store(nullptr); }
    ActiveCall(const ActiveCall&) = delete;
    ActiveCall& operator=(const ActiveCall&) = delete;
};

std::string Hex(std::uint32_t value) {
    char text[16];
    // Always eight upper-case hex digits after 0x; for example, 31 becomes "0x0000001F".
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
    return text;
}

std::string PluginCallFailure(const char* which, const GuardedCall& call) {
    // The abort trap's own code gets its own wording; any other code is shown in hex, with `which`
    // naming the first or second call.
    if (call.exception_code == AbortTrap::kAbortExceptionCode) {
        return std::string("RunTimeExecute called abort() in the ") + which + " call";
    }
    return std::string("RunTimeExecute raised exception ") + Hex(call.exception_code) + " in the " +
           which + " call";
}

}  // namespace

std::int32_t* PluginSlot() {
    return &g_plugin_slot;
}

TScriptThread::TScriptThread(ProgressState& progress, std::string library_path,
                             std::string variables, std::string data, HWND window,
                             bool native_file_system)
    : LongOperationWorker(progress),
      library_path_(std::move(library_path)),
      variables_(std::move(variables)),
      data_(std::move(data)),
      window_(window),
      native_file_system_(native_file_system),
      result_(variables_) {}

std::int32_t __stdcall TScriptThread::ProgressCallback(std::int32_t position, const char* text) {
    TScriptThread* worker = g_active.load();
    // A callback that arrives while no call is marked answers 0, the same answer as a Report that
    // says stop.
    if (!worker) return 0;
    try {
        std::string status;
        // The text is read only up to its terminator or kProgressTextLimit bytes, whichever comes
        // first; a null text gives an empty status.
        if (text) status.assign(text, strnlen(text, kProgressTextLimit));
        const bool go_on = worker->Report(position, std::move(status));
        worker->reported_.store(true);
        return go_on ? 1 : 0;
    } catch (...) {
        return 0;  // nothing may escape into the library
    }
}

void TScriptThread::Run() {
    // The guard, the library and then the ActiveCall are destroyed in reverse order, so g_active
    // is cleared before FreeLibrary runs, on every return path.
    const RedirectionGuard guard(native_file_system_);
    const LoadedLibrary library(LoadLibraryA(library_path_.c_str()));
    if (!library.get()) {
        error_ = "LoadLibraryA failed for " + library_path_ + ", error " +
                 std::to_string(GetLastError());
        return;
    }
    const auto function = reinterpret_cast<RunTimeExecuteFunction>(
        reinterpret_cast<void*>(GetProcAddress(library.get(), "RunTimeExecute")));
    if (!function) {
        error_ = "RunTimeExecute not found in " + library_path_;
        return;
    }
    const ActiveCall active(this);
    try {
        Call(function);
    } catch (const std::exception& failure) {
        error_ = std::string("RunTimeExecute threw: ") + failure.what();
        // The result goes back to the variables text so nothing half-written by the failed call is
        // kept.
        result_ = variables_;
    } catch (...) {
        error_ = "RunTimeExecute threw an exception";
        result_ = variables_;
    }
}

void TScriptThread::Call(RunTimeExecuteFunction function) {
    const GuardedCall length =
        CallRunTimeExecute(function, window_, variables_.c_str(), data_.c_str(), &ProgressCallback,
                           PluginSlot(), nullptr);
    if (!length.completed) {
        error_ = PluginCallFailure("first", length);
        return;
    }
    // The length is checked before any allocation; for example, an answer of 10 leads to an
    // 11-byte zeroed buffer.
    if (length.result < 0 || length.result > kPluginResultLimit) {
        error_ = "RunTimeExecute answered " + std::to_string(length.result);
        return;
    }
    // One byte longer than the answered length and zero-filled, so the text is terminated even
    // when the library fills all `length` bytes.
    std::vector<char> buffer(static_cast<std::size_t>(length.result) + 1, '\0');
    const GuardedCall text =
        CallRunTimeExecute(function, window_, variables_.c_str(), data_.c_str(), &ProgressCallback,
                           PluginSlot(), buffer.data());
    if (!text.completed) {
        error_ = PluginCallFailure("second", text);
        return;
    }
    // The result stops at the first NUL or at the first call's length, whichever comes first.
    result_.assign(buffer.data(), strnlen(buffer.data(), static_cast<std::size_t>(length.result)));
}
