#include "output_pipe.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <atomic>
#include <cstdio>

namespace pantrix {
namespace {

constexpr DWORD kPipeBufferSize = 1024;
constexpr DWORD kIdleSleepMs = 55;

struct OutputPipe {
    HANDLE read_end = nullptr;  // held for the life of the process
    int saved_output = -1;      // duplicate of the original standard output, or -1
    std::atomic<int> dump_target{0};
    std::atomic<bool> installed{false};
    // Held while bytes are taken from the pipe and passed on, by the pump for each chunk and by
    // OutputPipeDrain for good: whoever holds it passes bytes on in the order they were written.
    CRITICAL_SECTION pass_lock;
};
OutputPipe pipe_state;

// Takes what the pipe holds now (at most one buffer) and writes it to the dump target or the
// saved output. False when the pipe is empty or cannot be read. Called under pass_lock.
bool PassOnChunk() {
    char buffer[kPipeBufferSize];
    DWORD available = 0;
    if (!PeekNamedPipe(pipe_state.read_end, nullptr, 0, nullptr, &available, nullptr) ||
        available == 0)
        return false;
    DWORD got = 0;
    if (!ReadFile(pipe_state.read_end, buffer, sizeof(buffer), &got, nullptr) || got == 0)
        return false;
    const int target = pipe_state.dump_target.load();
    if (target > 0)
        _write(target, buffer, got);
    else if (pipe_state.saved_output >= 0)
        _write(pipe_state.saved_output, buffer, got);
    return true;
}

DWORD WINAPI PumpThread(void*) {
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
    while (true) {
        EnterCriticalSection(&pipe_state.pass_lock);
        const bool passed = PassOnChunk();
        LeaveCriticalSection(&pipe_state.pass_lock);
        if (!passed) Sleep(kIdleSleepMs);
    }
}

}  // namespace

void InstallOutputPipe() {
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    if (!CreatePipe(&read_end, &write_end, nullptr, kPipeBufferSize)) return;
    InitializeCriticalSection(&pipe_state.pass_lock);
    pipe_state.read_end = read_end;
    const int output = _fileno(stdout);
    pipe_state.saved_output = output >= 0 ? _dup(output) : -1;

    const int pipe_descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(write_end), _O_BINARY);
    if (pipe_descriptor < 0) return;
    FILE* stream = _fdopen(pipe_descriptor, "wb");
    if (!stream) return;

    SetStdHandle(STD_OUTPUT_HANDLE, write_end);
    HANDLE pump = CreateThread(nullptr, 0, PumpThread, nullptr, 0, nullptr);
    if (pump) CloseHandle(pump);  // runs for the life of the process
    setvbuf(stream, nullptr, _IONBF, 0);
    _dup2(pipe_descriptor, 1);
    setvbuf(stdout, nullptr, _IONBF, 0);
    pipe_state.installed = pump != nullptr;
}

void SetOutputDumpTarget(int descriptor) {
    pipe_state.dump_target = descriptor;
}

void OutputPipeDrain() {
    if (!pipe_state.installed) return;
    // Everything the calling thread wrote is in the pipe already (the writes are unbuffered).
    // Once the pump has passed on the chunk it holds, the rest is passed on here, however late
    // the pump would be scheduled again.
    EnterCriticalSection(&pipe_state.pass_lock);
    while (PassOnChunk()) {
    }
    LeaveCriticalSection(&pipe_state.pass_lock);
}

}  // namespace pantrix
