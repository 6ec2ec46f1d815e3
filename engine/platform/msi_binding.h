#pragma once

#include <windows.h>

#include <msi.h>
#include <msiquery.h>

#include <atomic>
#include <mutex>
#include <string>

#include "script_error.h"

// Windows Installer functions are bound by name at first use, so that the setup program starts
// on systems without Windows Installer and fails only when it first needs it.
//
// A LateBoundLibrary finds its module once and never releases it: the module of that name when
// the process has it loaded already (GetModuleHandleA), else the library loaded from the system
// folder, never from the setup's own folder or the current one, where a planted library of the
// same name could lie. A LateBoundFunction is one slot: empty at start, filled with the address
// of its export, and kept for the rest of the process. Filling is safe from several threads
// (the library lock); a filled slot is read without it.
//
// Failures raise LateBindError, a script error: "Library not found: msi.dll" or
// "Function not found: msi.dll.MsiEnableLogA". In a script command it ends the run; callers
// that may go on without Windows Installer catch it.

class LateBindError : public ScriptError {
  public:
    explicit LateBindError(const std::string& message) : ScriptError(message) {}
};

// How a library and its exports are found. The system's way is the default; tests give a fake
// (a missing library, a function table of their own, counted look-ups).
class LibraryLoader {
  public:
    virtual ~LibraryLoader() = default;
    // The module of that file name, already loaded or loaded now; null when neither works.
    virtual HMODULE Load(const std::string& file_name) = 0;
    // The address of an export; null when the module has none of that name.
    virtual FARPROC Lookup(HMODULE module, const char* function_name) = 0;
};

// GetModuleHandleA by file name, else LoadLibraryA of the system folder + "\" + file name;
// GetProcAddress.
LibraryLoader& SystemLibraryLoader();

class LateBoundLibrary {
  public:
    explicit LateBoundLibrary(std::string file_name, LibraryLoader& loader = SystemLibraryLoader())
        : file_name_(std::move(file_name)), loader_(loader) {}
    LateBoundLibrary(const LateBoundLibrary&) = delete;
    LateBoundLibrary& operator=(const LateBoundLibrary&) = delete;

    const std::string& FileName() const { return file_name_; }

    // The address of the named export; raises LateBindError when the library or the export
    // cannot be found.
    FARPROC Resolve(const char* function_name);

  private:
    std::string file_name_;
    LibraryLoader& loader_;
    std::mutex lock_;
    HMODULE module_ = nullptr;  // under lock_; never freed
};

template <typename Function>
class LateBoundFunction {
  public:
    LateBoundFunction(LateBoundLibrary& library, const char* name)
        : library_(library), name_(name) {}
    LateBoundFunction(const LateBoundFunction&) = delete;
    LateBoundFunction& operator=(const LateBoundFunction&) = delete;

    // The bound function, binding it when the slot is empty.
    Function* Get() {
        Function* bound = slot_.load(std::memory_order_acquire);
        if (bound == nullptr) {
            // A function pointer of one type to another: through the generic function type,
            // which the compiler accepts without a cast warning.
            bound =
                reinterpret_cast<Function*>(reinterpret_cast<void (*)()>(library_.Resolve(name_)));
            slot_.store(bound, std::memory_order_release);
        }
        return bound;
    }

  private:
    LateBoundLibrary& library_;
    const char* name_;
    std::atomic<Function*> slot_{nullptr};
};

// The Windows Installer functions the engine calls, one slot each, over one "msi.dll". Each
// wrapper binds its function (when its slot is empty) on every call and then calls it with its
// arguments unchanged, returning its result unchanged. The process has one binding over the
// system library (SystemMsi); tests make their own over a fake loader.
class MsiBinding {
  public:
    explicit MsiBinding(LibraryLoader& loader = SystemLibraryLoader(),
                        std::string file_name = "msi.dll");
    MsiBinding(const MsiBinding&) = delete;
    MsiBinding& operator=(const MsiBinding&) = delete;

    LateBoundLibrary& Library() { return library_; }

    // Product queries.
    INSTALLSTATE MsiQueryProductStateA(LPCSTR product);
    UINT MsiGetProductInfoA(LPCSTR product, LPCSTR property, LPSTR value, LPDWORD size);
    UINT MsiCloseHandle(MSIHANDLE handle);

    // The installer session.
    INSTALLUILEVEL MsiSetInternalUI(INSTALLUILEVEL level, HWND* window);
    INSTALLUI_HANDLERA MsiSetExternalUIA(INSTALLUI_HANDLERA handler, DWORD filter, LPVOID context);
    UINT MsiEnableLogA(DWORD log_mode, LPCSTR log_file, DWORD log_attributes);
    UINT MsiInstallProductA(LPCSTR package_path, LPCSTR command_line);
    UINT MsiApplyPatchA(LPCSTR patch_package, LPCSTR install_package, INSTALLTYPE install_type,
                        LPCSTR command_line);
    UINT MsiOpenPackageA(LPCSTR package_path, MSIHANDLE* product);
    UINT MsiSourceListAddSourceA(LPCSTR product, LPCSTR user_name, DWORD reserved, LPCSTR source);
    UINT MsiSetPropertyA(MSIHANDLE install, LPCSTR name, LPCSTR value);
    BOOL MsiGetMode(MSIHANDLE install, MSIRUNMODE mode);
    UINT MsiDoActionA(MSIHANDLE install, LPCSTR action);

    // The installer database, its views, records and summary information.
    UINT MsiOpenDatabaseA(LPCSTR database_path, LPCSTR persist, MSIHANDLE* database);
    UINT MsiDatabaseOpenViewA(MSIHANDLE database, LPCSTR query, MSIHANDLE* view);
    UINT MsiViewExecute(MSIHANDLE view, MSIHANDLE record);
    UINT MsiViewClose(MSIHANDLE view);
    UINT MsiDatabaseCommit(MSIHANDLE database);
    UINT MsiViewFetch(MSIHANDLE view, MSIHANDLE* record);
    UINT MsiViewModify(MSIHANDLE view, MSIMODIFY mode, MSIHANDLE record);
    MSIHANDLE MsiCreateRecord(UINT fields);
    UINT MsiRecordSetStringA(MSIHANDLE record, UINT field, LPCSTR value);
    UINT MsiRecordSetInteger(MSIHANDLE record, UINT field, int value);
    int MsiRecordGetInteger(MSIHANDLE record, UINT field);
    UINT MsiGetSummaryInformationA(MSIHANDLE database, LPCSTR database_path, UINT update_count,
                                   MSIHANDLE* summary);
    UINT MsiSummaryInfoGetPropertyA(MSIHANDLE summary, UINT property, UINT* type, INT* integer,
                                    FILETIME* time, LPSTR text, LPDWORD text_size);
    UINT MsiSummaryInfoSetPropertyA(MSIHANDLE summary, UINT property, UINT type, INT integer,
                                    FILETIME* time, LPCSTR text);
    UINT MsiSummaryInfoPersist(MSIHANDLE summary);

  private:
    template <typename Function>
    using Slot = LateBoundFunction<Function>;

    LateBoundLibrary library_;
    Slot<decltype(::MsiQueryProductStateA)> query_product_state_{library_,
                                                                 "MsiQueryProductStateA"};
    Slot<decltype(::MsiGetProductInfoA)> get_product_info_{library_, "MsiGetProductInfoA"};
    Slot<decltype(::MsiCloseHandle)> close_handle_{library_, "MsiCloseHandle"};
    Slot<decltype(::MsiSetInternalUI)> set_internal_ui_{library_, "MsiSetInternalUI"};
    Slot<decltype(::MsiSetExternalUIA)> set_external_ui_{library_, "MsiSetExternalUIA"};
    Slot<decltype(::MsiEnableLogA)> enable_log_{library_, "MsiEnableLogA"};
    Slot<decltype(::MsiInstallProductA)> install_product_{library_, "MsiInstallProductA"};
    Slot<decltype(::MsiApplyPatchA)> apply_patch_{library_, "MsiApplyPatchA"};
    Slot<decltype(::MsiOpenPackageA)> open_package_{library_, "MsiOpenPackageA"};
    Slot<decltype(::MsiSourceListAddSourceA)> source_list_add_source_{library_,
                                                                      "MsiSourceListAddSourceA"};
    Slot<decltype(::MsiSetPropertyA)> set_property_{library_, "MsiSetPropertyA"};
    Slot<decltype(::MsiGetMode)> get_mode_{library_, "MsiGetMode"};
    Slot<decltype(::MsiDoActionA)> do_action_{library_, "MsiDoActionA"};
    Slot<decltype(::MsiOpenDatabaseA)> open_database_{library_, "MsiOpenDatabaseA"};
    Slot<decltype(::MsiDatabaseOpenViewA)> database_open_view_{library_, "MsiDatabaseOpenViewA"};
    Slot<decltype(::MsiViewExecute)> view_execute_{library_, "MsiViewExecute"};
    Slot<decltype(::MsiViewClose)> view_close_{library_, "MsiViewClose"};
    Slot<decltype(::MsiDatabaseCommit)> database_commit_{library_, "MsiDatabaseCommit"};
    Slot<decltype(::MsiViewFetch)> view_fetch_{library_, "MsiViewFetch"};
    Slot<decltype(::MsiViewModify)> view_modify_{library_, "MsiViewModify"};
    Slot<decltype(::MsiCreateRecord)> create_record_{library_, "MsiCreateRecord"};
    Slot<decltype(::MsiRecordSetStringA)> record_set_string_{library_, "MsiRecordSetStringA"};
    Slot<decltype(::MsiRecordSetInteger)> record_set_integer_{library_, "MsiRecordSetInteger"};
    Slot<decltype(::MsiRecordGetInteger)> record_get_integer_{library_, "MsiRecordGetInteger"};
    Slot<decltype(::MsiGetSummaryInformationA)> get_summary_information_{
        library_, "MsiGetSummaryInformationA"};
    Slot<decltype(::MsiSummaryInfoGetPropertyA)> summary_info_get_property_{
        library_, "MsiSummaryInfoGetPropertyA"};
    Slot<decltype(::MsiSummaryInfoSetPropertyA)> summary_info_set_property_{
        library_, "MsiSummaryInfoSetPropertyA"};
    Slot<decltype(::MsiSummaryInfoPersist)> summary_info_persist_{library_,
                                                                  "MsiSummaryInfoPersist"};
};

// The process's binding over the system's "msi.dll".
MsiBinding& SystemMsi();
