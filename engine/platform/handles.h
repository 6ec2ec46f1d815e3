#pragma once

#include <windows.h>

#include <objbase.h>
#include <ole2.h>

#include <memory>

// Owners of the kernel handles that the file operations open. INVALID_HANDLE_VALUE is checked
// before a handle is owned (MakeOwned), so an owner always holds a handle to close.

struct CloseKernelHandle {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
// A kernel object closed with CloseHandle (a token, a process, a thread, an event).
using KernelHandle = std::unique_ptr<void, CloseKernelHandle>;
// An open file or folder (CreateFileA).
using FileHandle = KernelHandle;

struct CloseFindHandle {
    void operator()(HANDLE handle) const { FindClose(handle); }
};
// An open search (FindFirstFileA).
using FindHandle = std::unique_ptr<void, CloseFindHandle>;

struct FreeLibraryModule {
    void operator()(HMODULE module) const { FreeLibrary(module); }
};
// A library loaded with LoadLibraryA, freed when it goes unless released.
using LibraryModule = std::unique_ptr<HINSTANCE__, FreeLibraryModule>;

// OLE for one call (OleInitialize), uninitialised when it goes only when this scope initialised
// it (S_OK, or S_FALSE on a thread that had it already); a thread in another apartment mode keeps
// its own.
class OleScope {
  public:
    OleScope() : initialised_(SUCCEEDED(OleInitialize(nullptr))) {}
    ~OleScope() {
        if (initialised_) OleUninitialize();
    }
    OleScope(const OleScope&) = delete;
    OleScope& operator=(const OleScope&) = delete;

  private:
    bool initialised_;
};

// COM on the calling thread for one scope (CoInitializeEx with `mode`), uninitialised when it
// goes only when this scope initialised it (S_OK, or S_FALSE on a thread that had it already).
class ComScope {
  public:
    explicit ComScope(DWORD mode) : initialised_(SUCCEEDED(CoInitializeEx(nullptr, mode))) {}
    ~ComScope() {
        if (initialised_) CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

  private:
    bool initialised_;
};

// An owned reference to a COM interface, released when it goes.
struct ReleaseInterface {
    void operator()(IUnknown* object) const { object->Release(); }
};
template <typename Interface>
using ComOwner = std::unique_ptr<Interface, ReleaseInterface>;

// A text that a COM method allocated with CoTaskMemAlloc, freed when it goes.
struct FreeTaskMemory {
    void operator()(void* memory) const { CoTaskMemFree(memory); }
};
using TaskMemoryText = std::unique_ptr<wchar_t, FreeTaskMemory>;

// A text allocated with SysAllocString (a BSTR), freed when it goes.
struct FreeSystemString {
    void operator()(wchar_t* text) const { SysFreeString(text); }
};
using SystemString = std::unique_ptr<wchar_t, FreeSystemString>;

// An automation array (SafeArrayCreate), destroyed with its elements when it goes.
struct DestroySafeArray {
    void operator()(SAFEARRAY* array) const { SafeArrayDestroy(array); }
};
using SafeArrayOwner = std::unique_ptr<SAFEARRAY, DestroySafeArray>;

// A VARIANT that owns what it holds (a BSTR, an interface, an array), cleared when it goes or
// when it is filled anew through Reset().
class OwnedVariant {
  public:
    OwnedVariant() { VariantInit(&value_); }
    ~OwnedVariant() { VariantClear(&value_); }
    OwnedVariant(const OwnedVariant&) = delete;
    OwnedVariant& operator=(const OwnedVariant&) = delete;

    // The cleared VARIANT, for a call to fill.
    VARIANT* Reset() {
        VariantClear(&value_);
        return &value_;
    }
    VARIANT* get() { return &value_; }
    const VARIANT& value() const { return value_; }

  private:
    VARIANT value_;
};

// A block that a call allocated with LocalAlloc (a security descriptor, a SID, a SID's text),
// freed with LocalFree when it goes.
struct FreeLocalMemory {
    void operator()(void* memory) const { LocalFree(memory); }
};
using LocalMemory = std::unique_ptr<void, FreeLocalMemory>;

// The owner of `raw`, or an empty owner when the call that gave it failed.
template <typename Owner>
Owner MakeOwned(HANDLE raw) {
    return Owner(raw == INVALID_HANDLE_VALUE ? nullptr : raw);
}
