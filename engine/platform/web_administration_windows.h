#pragma once

#include <windows.h>

#include <oaidl.h>

#include <functional>
#include <memory>
#include <string>

#include "web_administration.h"

// The web server's administration objects on Windows, by late-bound automation: the object of
// the programmatic identifier "IISNamespace" gives, through its GetObject("IIsWebService",
// "localhost/w3svc"), the local web service; every further call is an IDispatch call by name
// (GetObject, Create, Delete, Get, Put, SetInfo, Start, Stop, Pause, Continue,
// EnableWebServiceExtension, EnableExtensionFile, AppCreate2), children come from the object's
// enumerator with their "Class" and "Name", and "MimeMap" lists are arrays of objects of the
// identifier "MimeMap" with "Extension" and "MimeType". Texts go as UTF-16 from the system code
// page. COM is initialised (apartment-threaded) on the calling thread from OpenWebService until
// the last object of that service is gone, so the objects stay on the thread that opened them.
// Each failing call is a diagnostic line naming the call and its HRESULT.
//
// A folder whose "MimeMap" cannot be found (E_ADS_PROPERTY_NOT_FOUND) has an empty list.

// Makes the object of a programmatic identifier ("IISNamespace", "MimeMap"): a reference the
// caller releases, or null with the failure in `status`. Replaceable by a test double.
using AutomationFactory = std::function<IDispatch*(const wchar_t* prog_id, HRESULT& status)>;
// CLSIDFromProgID and CoCreateInstance (in-process or local server).
AutomationFactory SystemAutomationFactory();

class WindowsWebAdministration : public WebAdministration {
  public:
    WindowsWebAdministration() : WindowsWebAdministration(SystemAutomationFactory()) {}
    explicit WindowsWebAdministration(AutomationFactory factory) : factory_(std::move(factory)) {}

    std::unique_ptr<WebObject> OpenWebService() override;
    void Log(const std::string& line) override;

  private:
    AutomationFactory factory_;
};
