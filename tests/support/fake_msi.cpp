/*
 * Implements FakeMsi. Each function below carries an msi.dll name and forwards through Call to the
 * matching handler field of the active FakeMsi. Table maps those export names to the functions,
 * and Lookup hands them out by name, as GetProcAddress would. The constructor publishes the new
 * fake in a process-wide pointer and keeps the one it replaced, and the destructor puts that one
 * back, so fakes nest like a stack. Calls are recorded under a mutex, because an installer thread
 * may call them.
 */
#include "fake_msi.h"

#include <atomic>
#include <cstring>
#include <stdexcept>

namespace {

// The fake that the table's functions reach. It is atomic because those functions may run on a
// thread other than the one that built the fake.
std::atomic<FakeMsi*> active_fake{nullptr};

// Any non-null value serves as the module handle: the fake never passes it to Windows.
HMODULE FakeModule() {
    // A static's address is non-null and fixed for the whole process, so every successful Load
    // returns the same handle.
    static char marker;
    return reinterpret_cast<HMODULE>(&marker);
}

// Records the msi.dll name first, even when no handler is set, then calls the handler held in the
// named member or returns `neutral`. Example: with query_product_state empty,
// MsiQueryProductStateA returns INSTALLSTATE_UNKNOWN, and Calls() still ends with its name. When
// no fake exists, Active throws before anything is recorded.
template <typename Result, typename Handler, typename... Args>
Result Call(Handler FakeMsi::*member, const char* name, Result neutral, Args... args) {
    FakeMsi& fake = FakeMsi::Active();
    fake.RecordCall(name);
    const Handler& handler = fake.*member;
    return handler ? handler(args...) : neutral;
}

// Neutral answer for the functions that return an error code.
constexpr UINT kNotImplemented = ERROR_CALL_NOT_IMPLEMENTED;

INSTALLSTATE WINAPI QueryProductState(LPCSTR product) {
    return Call(&FakeMsi::query_product_state, "MsiQueryProductStateA", INSTALLSTATE_UNKNOWN,
                product);
}
UINT WINAPI GetProductInfo(LPCSTR product, LPCSTR property, LPSTR value, LPDWORD size) {
    return Call(&FakeMsi::get_product_info, "MsiGetProductInfoA", kNotImplemented, product,
                property, value, size);
}
// The trailing underscore keeps this apart from the Win32 CloseHandle. Without a handler, closing
// reports ERROR_SUCCESS.
UINT WINAPI CloseHandle_(MSIHANDLE handle) {
    return Call(&FakeMsi::close_handle, "MsiCloseHandle", UINT{ERROR_SUCCESS}, handle);
}
INSTALLUILEVEL WINAPI SetInternalUI(INSTALLUILEVEL level, HWND* window) {
    return Call(&FakeMsi::set_internal_ui, "MsiSetInternalUI", INSTALLUILEVEL_NOCHANGE, level,
                window);
}
INSTALLUI_HANDLERA WINAPI SetExternalUI(INSTALLUI_HANDLERA handler, DWORD filter,
                                        LPVOID context) {
    // Without a handler, the answer is "no previous handler".
    return Call(&FakeMsi::set_external_ui, "MsiSetExternalUIA", INSTALLUI_HANDLERA{nullptr},
                handler, filter, context);
}
UINT WINAPI EnableLog(DWORD mode, LPCSTR file, DWORD attributes) {
    return Call(&FakeMsi::enable_log, "MsiEnableLogA", kNotImplemented, mode, file, attributes);
}
UINT WINAPI InstallProduct(LPCSTR package, LPCSTR command_line) {
    return Call(&FakeMsi::install_product, "MsiInstallProductA", kNotImplemented, package,
                command_line);
}
UINT WINAPI ApplyPatch(LPCSTR patch, LPCSTR package, INSTALLTYPE type, LPCSTR command_line) {
    return Call(&FakeMsi::apply_patch, "MsiApplyPatchA", kNotImplemented, patch, package, type,
                command_line);
}
UINT WINAPI OpenPackage(LPCSTR package, MSIHANDLE* product) {
    return Call(&FakeMsi::open_package, "MsiOpenPackageA", kNotImplemented, package, product);
}
UINT WINAPI SourceListAddSource(LPCSTR product, LPCSTR user, DWORD reserved, LPCSTR source) {
    return Call(&FakeMsi::source_list_add_source, "MsiSourceListAddSourceA", kNotImplemented,
                product, user, reserved, source);
}
UINT WINAPI SetProperty(MSIHANDLE install, LPCSTR name, LPCSTR value) {
    return Call(&FakeMsi::set_property, "MsiSetPropertyA", kNotImplemented, install, name,
                value);
}
BOOL WINAPI GetMode(MSIHANDLE install, MSIRUNMODE mode) {
    return Call(&FakeMsi::get_mode, "MsiGetMode", BOOL{FALSE}, install, mode);
}
UINT WINAPI DoAction(MSIHANDLE install, LPCSTR action) {
    return Call(&FakeMsi::do_action, "MsiDoActionA", kNotImplemented, install, action);
}
UINT WINAPI OpenDatabase(LPCSTR path, LPCSTR persist, MSIHANDLE* database) {
    return Call(&FakeMsi::open_database, "MsiOpenDatabaseA", kNotImplemented, path, persist,
                database);
}
UINT WINAPI DatabaseOpenView(MSIHANDLE database, LPCSTR query, MSIHANDLE* view) {
    return Call(&FakeMsi::database_open_view, "MsiDatabaseOpenViewA", kNotImplemented, database,
                query, view);
}
UINT WINAPI ViewExecute(MSIHANDLE view, MSIHANDLE record) {
    return Call(&FakeMsi::view_execute, "MsiViewExecute", kNotImplemented, view, record);
}
UINT WINAPI ViewClose(MSIHANDLE view) {
    return Call(&FakeMsi::view_close, "MsiViewClose", kNotImplemented, view);
}
UINT WINAPI DatabaseCommit(MSIHANDLE database) {
    return Call(&FakeMsi::database_commit, "MsiDatabaseCommit", kNotImplemented, database);
}
UINT WINAPI ViewFetch(MSIHANDLE view, MSIHANDLE* record) {
    return Call(&FakeMsi::view_fetch, "MsiViewFetch", kNotImplemented, view, record);
}
UINT WINAPI ViewModify(MSIHANDLE view, MSIMODIFY mode, MSIHANDLE record) {
    return Call(&FakeMsi::view_modify, "MsiViewModify", kNotImplemented, view, mode, record);
}
MSIHANDLE WINAPI CreateRecord(UINT fields) {
    // Without a handler, record creation gives the null handle 0.
    return Call(&FakeMsi::create_record, "MsiCreateRecord", MSIHANDLE{0}, fields);
}
UINT WINAPI RecordSetString(MSIHANDLE record, UINT field, LPCSTR value) {
    return Call(&FakeMsi::record_set_string, "MsiRecordSetStringA", kNotImplemented, record,
                field, value);
}
UINT WINAPI RecordSetInteger(MSIHANDLE record, UINT field, int value) {
    return Call(&FakeMsi::record_set_integer, "MsiRecordSetInteger", kNotImplemented, record,
                field, value);
}
int WINAPI RecordGetInteger(MSIHANDLE record, UINT field) {
    // Without a handler, the answer is msi's null integer, cast because the constant is not of
    // type int.
    return Call(&FakeMsi::record_get_integer, "MsiRecordGetInteger", static_cast<int>(MSI_NULL_INTEGER),
                record, field);
}
UINT WINAPI GetSummaryInformation(MSIHANDLE database, LPCSTR path, UINT updates,
                                  MSIHANDLE* summary) {
    return Call(&FakeMsi::get_summary_information, "MsiGetSummaryInformationA", kNotImplemented,
                database, path, updates, summary);
}
UINT WINAPI SummaryInfoGetProperty(MSIHANDLE summary, UINT property, UINT* type, INT* integer,
                                   FILETIME* time, LPSTR text, LPDWORD size) {
    return Call(&FakeMsi::summary_info_get_property, "MsiSummaryInfoGetPropertyA",
                kNotImplemented, summary, property, type, integer, time, text, size);
}
UINT WINAPI SummaryInfoSetProperty(MSIHANDLE summary, UINT property, UINT type, INT integer,
                                   FILETIME* time, LPCSTR text) {
    return Call(&FakeMsi::summary_info_set_property, "MsiSummaryInfoSetPropertyA",
                kNotImplemented, summary, property, type, integer, time, text);
}
UINT WINAPI SummaryInfoPersist(MSIHANDLE summary) {
    return Call(&FakeMsi::summary_info_persist, "MsiSummaryInfoPersist", kNotImplemented,
                summary);
}

// Casts through a plain function pointer before FARPROC. Whoever calls through the address must
// cast it back to the function's real signature first.
template <typename Function>
FARPROC Address(Function* function) {
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(function));
}

struct TableEntry {
    const char* name;
    FARPROC address;
};

// Built once, on first use. Lookup compares names with strcmp, so case counts, and a name absent
// here is answered as a missing export.
const std::vector<TableEntry>& Table() {
    static const std::vector<TableEntry> table = {
        {"MsiQueryProductStateA", Address(&QueryProductState)},
        {"MsiGetProductInfoA", Address(&GetProductInfo)},
        {"MsiCloseHandle", Address(&CloseHandle_)},
        {"MsiSetInternalUI", Address(&SetInternalUI)},
        {"MsiSetExternalUIA", Address(&SetExternalUI)},
        {"MsiEnableLogA", Address(&EnableLog)},
        {"MsiInstallProductA", Address(&InstallProduct)},
        {"MsiApplyPatchA", Address(&ApplyPatch)},
        {"MsiOpenPackageA", Address(&OpenPackage)},
        {"MsiSourceListAddSourceA", Address(&SourceListAddSource)},
        {"MsiSetPropertyA", Address(&SetProperty)},
        {"MsiGetMode", Address(&GetMode)},
        {"MsiDoActionA", Address(&DoAction)},
        {"MsiOpenDatabaseA", Address(&OpenDatabase)},
        {"MsiDatabaseOpenViewA", Address(&DatabaseOpenView)},
        {"MsiViewExecute", Address(&ViewExecute)},
        {"MsiViewClose", Address(&ViewClose)},
        {"MsiDatabaseCommit", Address(&DatabaseCommit)},
        {"MsiViewFetch", Address(&ViewFetch)},
        {"MsiViewModify", Address(&ViewModify)},
        {"MsiCreateRecord", Address(&CreateRecord)},
        {"MsiRecordSetStringA", Address(&RecordSetString)},
        {"MsiRecordSetInteger", Address(&RecordSetInteger)},
        {"MsiRecordGetInteger", Address(&RecordGetInteger)},
        {"MsiGetSummaryInformationA", Address(&GetSummaryInformation)},
        {"MsiSummaryInfoGetPropertyA", Address(&SummaryInfoGetProperty)},
        {"MsiSummaryInfoSetPropertyA", Address(&SummaryInfoSetProperty)},
        {"MsiSummaryInfoPersist", Address(&SummaryInfoPersist)},
    };
    return table;
}

}  // namespace

// exchange publishes this fake and returns the one it replaces, in a single atomic step.
FakeMsi::FakeMsi() : previous_(active_fake.exchange(this)) {}

FakeMsi::~FakeMsi() {
    // Puts back the fake that was active before this one. The pointer names a live fake only while
    // fakes end in the reverse order of their construction.
    active_fake.store(previous_);
}

FakeMsi& FakeMsi::Active() {
    FakeMsi* fake = active_fake.load();
    // A table function called with no fake alive throws instead of dereferencing null.
    if (fake == nullptr) throw std::logic_error("a fake msi.dll function ran without a FakeMsi");
    return *fake;
}

void FakeMsi::RecordCall(const char* name) {
    // The lock matters because calls may arrive from an installer thread while the test reads
    // Calls().
    const std::lock_guard guard(lock_);
    calls_.emplace_back(name);
}

std::vector<std::string> FakeMsi::Calls() const {
    const std::lock_guard guard(lock_);
    // Returns a copy taken under the lock, so the caller can iterate it without holding the lock.
    return calls_;
}

HMODULE FakeMsi::Load(const std::string&) {
    // The count grows even when the library is missing, and the file name is ignored.
    ++loads;
    return library_missing ? nullptr : FakeModule();
}

FARPROC FakeMsi::Lookup(HMODULE, const char* function_name) {
    // Counted before the missing check, so a function listed as missing still shows its look-up.
    // operator[] starts a new name at 0.
    ++lookups[function_name];
    // missing_functions wins over the table, which makes the look-up look like an export the
    // library lacks.
    if (missing_functions.count(function_name) != 0) return nullptr;
    for (const TableEntry& entry : Table()) {
        if (std::strcmp(entry.name, function_name) == 0) return entry.address;
    }
    return nullptr;
}
