#pragma once

// A test double of msi.dll: a LibraryLoader whose "library" is a table of functions of the
// test's own. An MsiBinding made over a FakeMsi binds these functions; each one records its
// name and calls the handler the test set, or gives a neutral answer when none is set (state
// INSTALLSTATE_UNKNOWN, ERROR_CALL_NOT_IMPLEMENTED, a null handle). The library can be missing
// as a whole, single functions can be missing, and the loads and look-ups are counted.
//
// One FakeMsi is active at a time (the functions find it through a process-wide pointer): the
// one constructed last, until it is destroyed.

#include <windows.h>

#include <msi.h>
#include <msiquery.h>

#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "msi_binding.h"

class FakeMsi : public LibraryLoader {
  public:
    FakeMsi();
    ~FakeMsi() override;
    FakeMsi(const FakeMsi&) = delete;
    FakeMsi& operator=(const FakeMsi&) = delete;

    // The library and its functions.
    bool library_missing = false;
    std::set<std::string> missing_functions;

    // What happened: loads of the library, look-ups by function name, calls in order.
    int loads = 0;
    std::map<std::string, int> lookups;
    std::vector<std::string> Calls() const;

    // Handlers, one per function.
    std::function<INSTALLSTATE(LPCSTR)> query_product_state;
    std::function<UINT(LPCSTR, LPCSTR, LPSTR, LPDWORD)> get_product_info;
    std::function<UINT(MSIHANDLE)> close_handle;
    std::function<INSTALLUILEVEL(INSTALLUILEVEL, HWND*)> set_internal_ui;
    std::function<INSTALLUI_HANDLERA(INSTALLUI_HANDLERA, DWORD, LPVOID)> set_external_ui;
    std::function<UINT(DWORD, LPCSTR, DWORD)> enable_log;
    std::function<UINT(LPCSTR, LPCSTR)> install_product;
    std::function<UINT(LPCSTR, LPCSTR, INSTALLTYPE, LPCSTR)> apply_patch;
    std::function<UINT(LPCSTR, MSIHANDLE*)> open_package;
    std::function<UINT(LPCSTR, LPCSTR, DWORD, LPCSTR)> source_list_add_source;
    std::function<UINT(MSIHANDLE, LPCSTR, LPCSTR)> set_property;
    std::function<BOOL(MSIHANDLE, MSIRUNMODE)> get_mode;
    std::function<UINT(MSIHANDLE, LPCSTR)> do_action;
    std::function<UINT(LPCSTR, LPCSTR, MSIHANDLE*)> open_database;
    std::function<UINT(MSIHANDLE, LPCSTR, MSIHANDLE*)> database_open_view;
    std::function<UINT(MSIHANDLE, MSIHANDLE)> view_execute;
    std::function<UINT(MSIHANDLE)> view_close;
    std::function<UINT(MSIHANDLE)> database_commit;
    std::function<UINT(MSIHANDLE, MSIHANDLE*)> view_fetch;
    std::function<UINT(MSIHANDLE, MSIMODIFY, MSIHANDLE)> view_modify;
    std::function<MSIHANDLE(UINT)> create_record;
    std::function<UINT(MSIHANDLE, UINT, LPCSTR)> record_set_string;
    std::function<UINT(MSIHANDLE, UINT, int)> record_set_integer;
    std::function<int(MSIHANDLE, UINT)> record_get_integer;
    std::function<UINT(MSIHANDLE, LPCSTR, UINT, MSIHANDLE*)> get_summary_information;
    std::function<UINT(MSIHANDLE, UINT, UINT*, INT*, FILETIME*, LPSTR, LPDWORD)>
        summary_info_get_property;
    std::function<UINT(MSIHANDLE, UINT, UINT, INT, FILETIME*, LPCSTR)> summary_info_set_property;
    std::function<UINT(MSIHANDLE)> summary_info_persist;

    // LibraryLoader.
    HMODULE Load(const std::string& file_name) override;
    FARPROC Lookup(HMODULE module, const char* function_name) override;

    // For the functions of the table.
    static FakeMsi& Active();
    void RecordCall(const char* name);

  private:
    FakeMsi* previous_;
    mutable std::mutex lock_;  // calls may come from an installer thread
    std::vector<std::string> calls_;
};
