/*
 * Binds Windows Installer functions at run time instead of at link time. WindowsLibraryLoader
 * finds a DLL either among the modules already loaded or in the system directory, and looks up
 * exports by name. LateBoundLibrary::Resolve loads its library on first need under a lock, then
 * looks the function up, raising LateBindError when either step fails. Each MsiBinding method
 * calls the matching member's Get() and passes its arguments through unchanged, returning the
 * result as is. SystemMsi hands out one binding for the whole process.
 */
#include "msi_binding.h"

namespace {

class WindowsLibraryLoader : public LibraryLoader {
  public:
    HMODULE Load(const std::string& file_name) override {
        // A module already in the process is reused under its plain name, so no second copy is
        // loaded from elsewhere.
        if (HMODULE loaded = GetModuleHandleA(file_name.c_str())) return loaded;
        char system[MAX_PATH + 1] = {};
        // A result of 0 means failure. A result of MAX_PATH or more is the size the buffer would
        // have needed, so the directory did not fit and nothing is loaded.
        const UINT length = GetSystemDirectoryA(system, MAX_PATH);
        if (length == 0 || length >= MAX_PATH) return nullptr;
        std::string path(system, length);
        // GetSystemDirectoryA normally returns no trailing separator, e.g. "C:\\Windows\\System32"
        // plus "\\" plus "msi.dll". The check avoids doubling one.
        if (path.back() != '\\') path += '\\';
        return LoadLibraryA((path + file_name).c_str());
    }

    FARPROC Lookup(HMODULE module, const char* function_name) override {
        return GetProcAddress(module, function_name);
    }
};

}  // namespace

// Function-local static: built on the first call, with thread-safe initialisation, and shared by
// every caller afterwards.
LibraryLoader& SystemLibraryLoader() {
    static WindowsLibraryLoader loader;
    return loader;
}

// module_ is set only while it is null, so a library that loaded stays in use. A failed load
// leaves it null, so the next call tries again and throws again.
FARPROC LateBoundLibrary::Resolve(const char* function_name) {
    HMODULE module = nullptr;
    {
        const std::lock_guard guard(lock_);
        if (module_ == nullptr) {
            module_ = loader_.Load(file_name_);
            // For example, a missing "msi.dll" gives "Library not found: msi.dll".
            if (module_ == nullptr) throw LateBindError("Library not found: " + file_name_);
        }
        module = module_;
    }
    // The lookup runs outside the lock, because the local copy of the handle is not changed by
    // other callers.
    const FARPROC address = loader_.Lookup(module, function_name);
    if (address == nullptr) {
        // For example, "Function not found: msi.dll.MsiOpenPackageA", naming both the library and
        // the export.
        throw LateBindError("Function not found: " + file_name_ + "." + function_name);
    }
    return address;
}

// The name and loader go to library_, whose Resolve does the loading and lookups.
MsiBinding::MsiBinding(LibraryLoader& loader, std::string file_name)
    : library_(std::move(file_name), loader) {}

MsiBinding& SystemMsi() {
    // One default-constructed binding, made on first use and shared by every caller.
    static MsiBinding binding;
    return binding;
}

INSTALLSTATE MsiBinding::MsiQueryProductStateA(LPCSTR product) {
    // Every wrapper below follows this pattern: fetch the pointer from its member and call it with
    // the arguments exactly as given.
    return query_product_state_.Get()(product);
}

UINT MsiBinding::MsiGetProductInfoA(LPCSTR product, LPCSTR property, LPSTR value, LPDWORD size) {
    return get_product_info_.Get()(product, property, value, size);
}

UINT MsiBinding::MsiCloseHandle(MSIHANDLE handle) {
    return close_handle_.Get()(handle);
}

INSTALLUILEVEL MsiBinding::MsiSetInternalUI(INSTALLUILEVEL level, HWND* window) {
    return set_internal_ui_.Get()(level, window);
}

INSTALLUI_HANDLERA MsiBinding::MsiSetExternalUIA(INSTALLUI_HANDLERA handler, DWORD filter,
                                                 LPVOID context) {
    return set_external_ui_.Get()(handler, filter, context);
}

UINT MsiBinding::MsiEnableLogA(DWORD log_mode, LPCSTR log_file, DWORD log_attributes) {
    return enable_log_.Get()(log_mode, log_file, log_attributes);
}

UINT MsiBinding::MsiInstallProductA(LPCSTR package_path, LPCSTR command_line) {
    return install_product_.Get()(package_path, command_line);
}

UINT MsiBinding::MsiApplyPatchA(LPCSTR patch_package, LPCSTR install_package,
                                INSTALLTYPE install_type, LPCSTR command_line) {
    return apply_patch_.Get()(patch_package, install_package, install_type, command_line);
}

UINT MsiBinding::MsiOpenPackageA(LPCSTR package_path, MSIHANDLE* product) {
    return open_package_.Get()(package_path, product);
}

UINT MsiBinding::MsiSourceListAddSourceA(LPCSTR product, LPCSTR user_name, DWORD reserved,
                                         LPCSTR source) {
    return source_list_add_source_.Get()(product, user_name, reserved, source);
}

UINT MsiBinding::MsiSetPropertyA(MSIHANDLE install, LPCSTR name, LPCSTR value) {
    return set_property_.Get()(install, name, value);
}

BOOL MsiBinding::MsiGetMode(MSIHANDLE install, MSIRUNMODE mode) {
    return get_mode_.Get()(install, mode);
}

UINT MsiBinding::MsiDoActionA(MSIHANDLE install, LPCSTR action) {
    return do_action_.Get()(install, action);
}

UINT MsiBinding::MsiOpenDatabaseA(LPCSTR database_path, LPCSTR persist, MSIHANDLE* database) {
    return open_database_.Get()(database_path, persist, database);
}

UINT MsiBinding::MsiDatabaseOpenViewA(MSIHANDLE database, LPCSTR query, MSIHANDLE* view) {
    return database_open_view_.Get()(database, query, view);
}

UINT MsiBinding::MsiViewExecute(MSIHANDLE view, MSIHANDLE record) {
    return view_execute_.Get()(view, record);
}

UINT MsiBinding::MsiViewClose(MSIHANDLE view) {
    return view_close_.Get()(view);
}

UINT MsiBinding::MsiDatabaseCommit(MSIHANDLE database) {
    return database_commit_.Get()(database);
}

UINT MsiBinding::MsiViewFetch(MSIHANDLE view, MSIHANDLE* record) {
    return view_fetch_.Get()(view, record);
}

UINT MsiBinding::MsiViewModify(MSIHANDLE view, MSIMODIFY mode, MSIHANDLE record) {
    return view_modify_.Get()(view, mode, record);
}

// The returned handle is passed back as is; the wrapper adds no check of its own.
MSIHANDLE MsiBinding::MsiCreateRecord(UINT fields) {
    return create_record_.Get()(fields);
}

UINT MsiBinding::MsiRecordSetStringA(MSIHANDLE record, UINT field, LPCSTR value) {
    return record_set_string_.Get()(record, field, value);
}

UINT MsiBinding::MsiRecordSetInteger(MSIHANDLE record, UINT field, int value) {
    return record_set_integer_.Get()(record, field, value);
}

int MsiBinding::MsiRecordGetInteger(MSIHANDLE record, UINT field) {
    return record_get_integer_.Get()(record, field);
}

UINT MsiBinding::MsiGetSummaryInformationA(MSIHANDLE database, LPCSTR database_path,
                                           UINT update_count, MSIHANDLE* summary) {
    return get_summary_information_.Get()(database, database_path, update_count, summary);
}

UINT MsiBinding::MsiSummaryInfoGetPropertyA(MSIHANDLE summary, UINT property, UINT* type,
                                            INT* integer, FILETIME* time, LPSTR text,
                                            LPDWORD text_size) {
    // The caller's text buffer and its size pass straight through, so the installer's in/out size
    // rules apply unchanged.
    return summary_info_get_property_.Get()(summary, property, type, integer, time, text,
                                            text_size);
}

UINT MsiBinding::MsiSummaryInfoSetPropertyA(MSIHANDLE summary, UINT property, UINT type,
                                            INT integer, FILETIME* time, LPCSTR text) {
    return summary_info_set_property_.Get()(summary, property, type, integer, time, text);
}

// Persist is a separate call; properties set through MsiSummaryInfoSetPropertyA are handed on
// without any write added by this wrapper.
UINT MsiBinding::MsiSummaryInfoPersist(MSIHANDLE summary) {
    return summary_info_persist_.Get()(summary);
}
