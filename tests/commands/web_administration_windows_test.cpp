// The Windows layer of the web server's administration objects over a test double of those
// objects (Wine has none): automation objects of this test that answer IDispatch calls by name
// as the web server's objects do, keep properties as VARIANTs, enumerate their children and
// fail a call with an exception (DISP_E_EXCEPTION and an HRESULT) as the real ones do. The
// web-server commands run through the real runner over them, so that what the layer passes
// (argument order, property puts, texts, integers, truth values, arrays, objects in arrays) and
// what it reads back are checked.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "handles.h"
#include "runner_fixture.h"
#include "web_administration_windows.h"

namespace {

using runnertest::RunFixture;
using runnertest::ScriptErrors;

constexpr HRESULT kPathNotFound = static_cast<HRESULT>(0x80070003UL);
constexpr HRESULT kPropertyNotFound = static_cast<HRESULT>(0x8000500DUL);

// Widens each char by value, so only plain ASCII text survives the trip, e.g. "Shop" becomes
// L"Shop".
std::wstring Wide(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

// Keeps only the low byte of each wide character, and takes an explicit length so that a BSTR is
// read up to its SysStringLen rather than to the first null.
std::string Narrow(const wchar_t* text, std::size_t length) {
    std::string narrow;
    for (std::size_t index = 0; index < length; ++index) narrow += static_cast<char>(text[index]);
    return narrow;
}

// Any type other than a BSTR gives "<type N>": for example, an integer argument gives "<type 3>".
// A recorded call therefore shows when a non-text value was passed where a name was expected.
std::string Text(const VARIANT& value) {
    return V_VT(&value) == VT_BSTR ? Narrow(V_BSTR(&value), SysStringLen(V_BSTR(&value)))
                                   : "<type " + std::to_string(V_VT(&value)) + ">";
}

// The numbering starts at 1, so no member collides with DISPID_VALUE (zero) or with the negative
// DISPID_NEWENUM that Invoke handles separately.
enum Member : DISPID {
    kGetObject = 1,
    kCreate,
    kDelete,
    kGet,
    kPut,
    kSetInfo,
    kStart,
    kStop,
    kPause,
    kContinue,
    kEnableWebServiceExtension,
    kEnableExtensionFile,
    kAppCreate2,
    kClass,
    kName,
    kExtension,
    kMimeType,
};

// The lookup is an exact, case-sensitive std::map match, so a member name in any other case gets
// DISP_E_UNKNOWNNAME.
const std::map<std::wstring, DISPID> kMembers = {
    {L"GetObject", kGetObject},
    {L"Create", kCreate},
    {L"Delete", kDelete},
    {L"Get", kGet},
    {L"Put", kPut},
    {L"SetInfo", kSetInfo},
    {L"Start", kStart},
    {L"Stop", kStop},
    {L"Pause", kPause},
    {L"Continue", kContinue},
    {L"EnableWebServiceExtension", kEnableWebServiceExtension},
    {L"EnableExtensionFile", kEnableExtensionFile},
    {L"AppCreate2", kAppCreate2},
    {L"Class", kClass},
    {L"Name", kName},
    {L"Extension", kExtension},
    {L"MimeType", kMimeType},
};

// A VARIANT kept by a double: a copy of what it was given.
struct Kept {
    // A default Kept is VT_EMPTY, so it can be cleared or assigned over safely.
    Kept() { VariantInit(&value); }
    // VariantCopy makes a deep copy: BSTRs and arrays are duplicated and objects are AddRef'd. The
    // caller therefore keeps ownership of `from`.
    explicit Kept(const VARIANT& from) {
        VariantInit(&value);
        VariantCopy(&value, const_cast<VARIANT*>(&from));
    }
    Kept(const Kept& other) : Kept(other.value) {}
    // Clears the old value first, so its BSTR, array or object reference is freed before the copy
    // replaces it.
    Kept& operator=(const Kept& other) {
        VariantClear(&value);
        VariantCopy(&value, const_cast<VARIANT*>(&other.value));
        return *this;
    }
    ~Kept() { VariantClear(&value); }
    VARIANT value;
};

class AdminObject;

// An enumerator over a copy of an object's children.
class ChildEnumerator final : public IEnumVARIANT {
  public:
    // Each child is AddRef'd here and released in the destructor, so a child deleted from its
    // parent during an enumeration stays alive until the enumerator goes.
    explicit ChildEnumerator(std::vector<IDispatch*> children) : children_(std::move(children)) {
        for (IDispatch* child : children_) child->AddRef();
    }
    virtual ~ChildEnumerator() {
        for (IDispatch* child : children_) child->Release();
    }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
        if (id == IID_IUnknown || id == IID_IEnumVARIANT) {
            *out = this;
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }
    // Each item handed out carries its own reference, which the caller must release. With 4
    // children and count 3, the first call returns S_OK with 3 items and the second returns
    // S_FALSE with 1 item.
    HRESULT STDMETHODCALLTYPE Next(ULONG count, VARIANT* items, ULONG* fetched) override {
        ULONG given = 0;
        for (; given < count && next_ < children_.size(); ++given, ++next_) {
            VariantInit(&items[given]);
            V_VT(&items[given]) = VT_DISPATCH;
            V_DISPATCH(&items[given]) = children_[next_];
            children_[next_]->AddRef();
        }
        if (fetched) *fetched = given;
        return given == count ? S_OK : S_FALSE;
    }
    // Moves the position even past the end and then reports S_FALSE; after that, Next hands out
    // nothing because next_ is at or beyond size().
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override {
        next_ += count;
        return next_ <= children_.size() ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Reset() override {
        next_ = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Clone(IEnumVARIANT**) override { return E_NOTIMPL; }

  private:
    std::vector<IDispatch*> children_;
    std::size_t next_ = 0;
    // Starts at 1, so whoever constructs the enumerator holds the first reference and the last
    // Release deletes it.
    ULONG references_ = 1;
};

// One administration object: its class, name, properties and children; every call it gets is
// appended to `calls` as "<name> <member> <arguments>".
class AdminObject final : public IDispatch {
  public:
    // `calls` is shared by reference with every child, so the vector's owner must outlive all
    // these objects.
    AdminObject(std::string kind, std::string name, std::vector<std::string>& calls)
        : kind_(std::move(kind)), name_(std::move(name)), calls_(calls) {}
    // Each child was created with a count of 1 held by this parent; that reference is dropped
    // here.
    virtual ~AdminObject() {
        for (AdminObject* child : children_) child->Release();
    }

    // The returned pointer is borrowed: the parent holds the only reference. Duplicate names are
    // not checked, so Child finds the first one.
    AdminObject* AddChild(const std::string& kind, const std::string& name) {
        children_.push_back(new AdminObject(kind, name, calls_));
        return children_.back();
    }
    AdminObject* Child(const std::string& name) {
        for (AdminObject* child : children_) {
            if (child->name_ == name) return child;
        }
        return nullptr;
    }
    void SetValue(const std::string& property, const VARIANT& value) {
        // Stores a copy, so the caller's VARIANT stays the caller's to clear.
        properties_[property] = Kept(value);
    }
    void SetText(const std::string& property, const std::string& text) {
        Kept kept;
        V_VT(&kept.value) = VT_BSTR;
        V_BSTR(&kept.value) = SysAllocString(Wide(text).c_str());
        // The assignment copies the BSTR, and `kept`'s destructor then frees the local one.
        properties_[property] = kept;
    }
    // The property as "<type>:<text>" ("8:Shop", "3:1", "11:-1"), lists as their elements.
    std::string Property(const std::string& name) {
        const auto found = properties_.find(name);
        if (found == properties_.end()) return "<none>";
        const VARIANT& value = found->second.value;
        if (V_VT(&value) == (VT_ARRAY | VT_VARIANT)) {
            std::string elements;
            SAFEARRAY* array = V_ARRAY(&value);
            // If the bound calls fail, high (-1) stays below low (0) and the loop lists nothing.
            LONG low = 0;
            LONG high = -1;
            SafeArrayGetLBound(array, 1, &low);
            SafeArrayGetUBound(array, 1, &high);
            for (LONG index = low; index <= high; ++index) {
                Kept element;
                // The element is copied out into a Kept, which frees it at the end of each pass;
                // elements are shown as, for example, "[object:.a=x/y][object:.b=]".
                SafeArrayGetElement(array, &index, &element.value);
                elements += "[" + Describe(element.value) + "]";
            }
            return elements;
        }
        return Describe(value);
    }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** out) override {
        if (id == IID_IUnknown || id == IID_IDispatch) {
            *out = static_cast<IDispatch*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
        *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                            DISPID* ids) override {
        // Only one name per call is accepted; asking for named-argument IDs along with the member
        // fails with E_INVALIDARG.
        if (count != 1) return E_INVALIDARG;
        const auto found = kMembers.find(names[0]);
        if (found == kMembers.end()) {
            ids[0] = DISPID_UNKNOWN;
            return DISP_E_UNKNOWNNAME;
        }
        ids[0] = found->second;
        return S_OK;
    }

    // Dispatches by DISPID alone. `kind` matters only for the property members below, so Get or
    // Put invoked either as a method or as a property get behaves the same.
    HRESULT STDMETHODCALLTYPE Invoke(DISPID member, REFIID, LCID, WORD kind, DISPPARAMS* parameters,
                                     VARIANT* result, EXCEPINFO* exception, UINT*) override {
        // Arguments come last first.
        const auto argument = [parameters](UINT index) -> const VARIANT& {
            // Index 0 is the first argument in call order: with cArgs 2, argument(0) is rgvarg[1].
            // The index must be below cArgs.
            return parameters->rgvarg[parameters->cArgs - 1 - index];
        };
        const auto text = [&argument](UINT index) { return Text(argument(index)); };
        // Fills the EXCEPINFO and returns DISP_E_EXCEPTION, as the real objects do, so the layer
        // has to read scode to learn the HRESULT; `exception` must be non-null.
        const auto fail = [exception](HRESULT code) {
            exception->scode = code;
            exception->bstrDescription = SysAllocString(L"the double refuses");
            return DISP_E_EXCEPTION;
        };
        // Logs before acting, so refused calls appear in `calls` too. Returns true when the call
        // text without the object's name is in failing_calls, which lets a test make one exact
        // call fail.
        const auto record = [this](const std::string& call) {
            calls_.push_back(name_ + " " + call);
            return failing_calls.count(call) != 0;
        };
        switch (member) {
            case DISPID_NEWENUM: {
                // A refused enumeration returns a plain E_FAIL, not an exception.
                if (record("_NewEnum")) return E_FAIL;
                std::vector<IDispatch*> children(children_.begin(), children_.end());
                VariantInit(result);
                V_VT(result) = VT_UNKNOWN;
                // The enumerator's initial reference passes to the caller through `result`.
                V_UNKNOWN(result) = new ChildEnumerator(children);
                return S_OK;
            }
            case kGetObject:
            case kCreate: {
                const bool create = member == kCreate;
                // Logged as class then name, e.g. "GetObject IIsWebService localhost/w3svc".
                if (record(std::string(create ? "Create " : "GetObject ") + text(0) + " " +
                           text(1))) {
                    return fail(kPathNotFound);
                }
                AdminObject* child = Child(text(1));
                // Create fails when the name already exists, and GetObject fails when it does not.
                if (create == (child != nullptr)) return fail(kPathNotFound);
                if (create) child = AddChild(text(0), text(1));
                VariantInit(result);
                V_VT(result) = VT_DISPATCH;
                V_DISPATCH(result) = child;
                // The result gets its own reference; the parent keeps its reference.
                child->AddRef();
                return S_OK;
            }
            case kDelete: {
                if (record("Delete " + text(0) + " " + text(1))) return fail(kPathNotFound);
                // Matches by name only; the class argument is just logged.
                AdminObject* child = Child(text(1));
                if (!child) return fail(kPathNotFound);
                std::erase(children_, child);
                // Drops the parent's reference; references the layer still holds keep the object
                // alive.
                child->Release();
                return S_OK;
            }
            case kGet: {
                if (record("Get " + text(0))) return fail(kPropertyNotFound);
                const auto found = properties_.find(text(0));
                if (found == properties_.end()) return fail(kPropertyNotFound);
                VariantInit(result);
                return VariantCopy(result, &found->second.value);
            }
            case kPut:
                // Logged with Describe, e.g. "Put Port int:80". The value is stored at once;
                // SetInfo commits nothing in this double.
                if (record("Put " + text(0) + " " + Describe(argument(1)))) return fail(E_FAIL);
                properties_[text(0)] = Kept(argument(1));
                return S_OK;
            case kClass:
            case kName:
            case kExtension:
            case kMimeType: {
                const std::string property = member == kClass       ? "Class"
                                             : member == kName      ? "Name"
                                             : member == kExtension ? "Extension"
                                                                    : "MimeType";
                // The IDispatch convention requires a put to carry its value as a single named
                // DISPID_PROPERTYPUT argument, so a layer that passes it positionally gets
                // DISP_E_PARAMNOTOPTIONAL. Puts here are not recorded in `calls`.
                if (kind & DISPATCH_PROPERTYPUT) {
                    if (parameters->cNamedArgs != 1 ||
                        parameters->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT) {
                        return DISP_E_PARAMNOTOPTIONAL;
                    }
                    properties_[property] = Kept(argument(0));
                    return S_OK;
                }
                VariantInit(result);
                // Class and Name are read from kind_ and name_, so a put to either is stored but
                // never read back.
                if (member == kClass || member == kName) {
                    V_VT(result) = VT_BSTR;
                    V_BSTR(result) = SysAllocString(Wide(member == kClass ? kind_ : name_).c_str());
                    return S_OK;
                }
                const auto found = properties_.find(property);
                // A MimeMap object with no Extension or MimeType put fails this read with
                // kPropertyNotFound.
                return found == properties_.end() ? fail(kPropertyNotFound)
                                                  : VariantCopy(result, &found->second.value);
            }
            case kAppCreate2:
                // Only the first argument is logged, e.g. "AppCreate2 int:1".
                return record("AppCreate2 " + Describe(argument(0))) ? fail(E_FAIL) : S_OK;
            case kEnableWebServiceExtension:
                return record("EnableWebServiceExtension " + text(0)) ? fail(E_FAIL) : S_OK;
            case kEnableExtensionFile:
                return record("EnableExtensionFile " + text(0)) ? fail(E_FAIL) : S_OK;
            case kSetInfo:
            case kStart:
            case kStop:
            case kPause:
            case kContinue: {
                static const char* const kNames[] = {"SetInfo", "Start", "Stop", "Pause",
                                                     "Continue"};
                // Relies on SetInfo, Start, Stop, Pause and Continue being consecutive in Member;
                // for example, kContinue - kSetInfo is 4.
                return record(kNames[member - kSetInfo]) ? fail(E_FAIL) : S_OK;
            }
            default:
                return DISP_E_MEMBERNOTFOUND;
        }
    }

    // Public so that tests can make exact calls fail, e.g. "GetObject IIsWebService
    // localhost/w3svc".
    std::set<std::string> failing_calls;  // calls (without the object's name) that fail

  private:
    // "<type>:<text>" of a value; an object is "object:" + its "Extension" and "MimeType".
    std::string Describe(const VARIANT& value) {
        // Treats any object as an AdminObject, so only this double's objects may be passed in. A
        // true VT_BOOL shows as "bool:-1", and an array in a Put log shows only as "array".
        if (V_VT(&value) == VT_DISPATCH) {
            auto* object = static_cast<AdminObject*>(V_DISPATCH(&value));
            return "object:" + object->Property("Extension") + "=" + object->Property("MimeType");
        }
        if (V_VT(&value) == VT_BOOL) return "bool:" + std::to_string(V_BOOL(&value));
        if (V_VT(&value) == VT_I4) return "int:" + std::to_string(V_I4(&value));
        if (V_VT(&value) == (VT_ARRAY | VT_VARIANT)) return "array";
        return Text(value);
    }

    std::string kind_;
    std::string name_;
    std::vector<std::string>& calls_;
    std::map<std::string, Kept> properties_;
    std::vector<AdminObject*> children_;
    ULONG references_ = 1;
};

// The namespace object with the local web service below it, and the factory that hands them out.
struct AdminDouble {
    // Declared before root so that it is constructed first; the root and every object created
    // later keep a reference to it.
    std::vector<std::string> calls;
    AdminObject* root = new AdminObject("Namespace", "IIS:", calls);
    // A borrowed pointer: the root owns the service.
    AdminObject* service = root->AddChild("IIsWebService", "localhost/w3svc");
    bool reachable = true;

    // Sites "1" ("One") and "2" ("Two") sit beside a non-site "Filters" child, and site 1 has the
    // folder "Root/app". The tests expect the next new site to be named "3".
    AdminDouble() {
        service->AddChild("IIsWebServer", "1")->SetText("ServerComment", "One");
        service->Child("1")->AddChild("IIsWebVirtualDir", "Root/app");
        service->AddChild("IIsFilters", "Filters");
        service->AddChild("IIsWebServer", "2")->SetText("ServerComment", "Two");
    }
    // Runs before the members are destroyed, so `calls` is still alive while the objects are
    // released.
    ~AdminDouble() { root->Release(); }

    AutomationFactory Factory() {
        // The lambda captures `this`, so the AdminDouble must outlive the layer. A "MimeMap" gets
        // a fresh object whose one reference passes to the caller; any other prog id gets the root
        // with an added reference.
        return [this](const wchar_t* prog_id, HRESULT& status) -> IDispatch* {
            calls.push_back("create " + Narrow(prog_id, wcslen(prog_id)));
            if (!reachable) {
                // Simulates an unreachable server: the factory reports CO_E_CLASSSTRING and
                // returns null.
                status = CO_E_CLASSSTRING;
                return nullptr;
            }
            if (std::wstring(prog_id) == L"MimeMap") return new AdminObject("MimeMap", "", calls);
            root->AddRef();
            return root;
        };
    }
};

struct LayerRun {
    AdminDouble admin;
    // Declared after `admin` and before `fixture`, so it is built after the double exists and
    // destroyed before it.
    WindowsWebAdministration web{admin.Factory()};
    RunFixture fixture;

    LayerRun() { fixture.web_administration = &web; }

    void Run(const std::string& listing) {
        // The appended statement proves that the listing ran to its end, and ScriptErrors must be
        // empty as well.
        ASSERT_TRUE(fixture.Run(listing + "Set Variable | AFTER | done\n"));
        EXPECT_EQ(ScriptErrors(fixture), std::vector<std::string>{});
        EXPECT_EQ(fixture.Value("AFTER"), "done");
    }
};

TEST(WebAdministrationWindows, ReadsSitesAndPropertiesThroughAutomation) {
    LayerRun run;
    AdminObject* site = run.admin.service->Child("1");
    site->Child("Root/app")->SetText("Path", "C:\\app");
    VARIANT value;
    V_VT(&value) = VT_I4;
    V_I4(&value) = 80;
    site->SetValue("Port", value);
    V_VT(&value) = VT_BOOL;
    V_BOOL(&value) = VARIANT_TRUE;
    site->SetValue("AllowKeepAlive", value);
    // An unsigned 16-bit value at its maximum checks that the read-back is not sign-extended:
    // "65535", not "-1".
    V_VT(&value) = VT_UI2;
    V_UI2(&value) = 65535;
    site->SetValue("Small", value);
    run.Run(R"(
Get IIS Site List | LIST
Get IIS Site Index | Two | INDEX
Get IIS Property | FALSE | | 1 | app | Path | PATH
Get IIS Property | TRUE | | 1 | | Port | PORT
Get IIS Property | TRUE | | 1 | | AllowKeepAlive | KEEP
Get IIS Property | TRUE | | 1 | | Small | SMALL
Get IIS Property | TRUE | | 1 | | Missing | MISSING
Set IIS Property | FALSE | | 1 | app | Path | D:\web
)");
    EXPECT_EQ(run.fixture.Value("LIST"), "One$NEWLINE$Two");
    EXPECT_EQ(run.fixture.Value("INDEX"), "2");
    EXPECT_EQ(run.fixture.Value("PATH"), "C:\\app");
    EXPECT_EQ(run.fixture.Value("PORT"), "80");
    EXPECT_EQ(run.fixture.Value("KEEP"), "True");
    EXPECT_EQ(run.fixture.Value("SMALL"), "65535");
    EXPECT_EQ(run.fixture.Value("MISSING"), "!ERROR!");
    EXPECT_EQ(site->Child("Root/app")->Property("Path"), "D:\\web");
    // Setting a folder property ends with SetInfo on that folder.
    EXPECT_EQ(run.admin.calls.back(), "Root/app SetInfo");
}

TEST(WebAdministrationWindows, CreatesASiteWithTypedValues) {
    LayerRun run;
    run.Run(
        "Create IIS Site | Shop | x | 10.0.0.1 | h | 80 | 443 | 120 | TRUE | TRUE | TRUE | FALSE "
        "| TRUE | | 50 | 1\n");
    // With sites "1" and "2" present, the new site is expected under "3".
    AdminObject* site = run.admin.service->Child("3");
    ASSERT_NE(site, nullptr);
    EXPECT_EQ(site->Property("ServerComment"), "Shop");
    EXPECT_EQ(site->Property("ServerBindings"), "10.0.0.1:80:h");
    // Truth values must arrive as VT_BOOL (VARIANT_TRUE shows as -1) and numbers as VT_I4, not as
    // text.
    EXPECT_EQ(site->Property("AllowKeepAlive"), "bool:-1");
    EXPECT_EQ(site->Property("LogType"), "int:1");
    EXPECT_EQ(site->Property("DontLog"), "bool:0");
    EXPECT_EQ(site->Property("MaxConnections"), "int:-1");
    const std::vector<std::string>& calls = run.admin.calls;
    EXPECT_NE(
        std::find(calls.begin(), calls.end(), "localhost/w3svc EnableWebServiceExtension ASP"),
        calls.end());
    EXPECT_EQ(calls.back(), "3 SetInfo");
}

TEST(WebAdministrationWindows, WritesMimeMapsAsArraysOfObjects) {
    LayerRun run;
    const std::string statement =
        "Create Virtual Folder | app | C:\\web | FALSE | TRUE | FALSE | FALSE | TRUE | FALSE | 3 | "
        "1 | TRUE | default.htm | | TRUE | FALSE | FALSE | .a=x/y,.b | 1\n";
    // The second run creates the folder again over the existing one, so AppCreate2 is expected
    // twice and MimeMap is overwritten.
    run.Run(statement + statement);
    AdminObject* folder = run.admin.service->Child("1")->Child("Root/app");
    // ".b" has no type, so its MimeMap object gets an empty MimeType.
    EXPECT_EQ(folder->Property("MimeMap"), "[object:.a=x/y][object:.b=]");
    EXPECT_EQ(folder->Property("AccessRead"), "bool:-1");
    const std::vector<std::string>& calls = run.admin.calls;
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Root/app AppCreate2 int:1"), 2);
}

TEST(WebAdministrationWindows, AnonymousUserAndControlThroughAutomation) {
    LayerRun run;
    run.Run("Control IIS Site | 1 | 3\nIIS Anonymous User | USER\n");
    // The double's new sites have no "AnonymousUserName": the read fails, the site is deleted.
    EXPECT_EQ(run.fixture.Value("USER"), "");
    EXPECT_EQ(run.admin.service->Child("3"), nullptr);
    const std::vector<std::string>& calls = run.admin.calls;
    // Control code 3 is expected to reach site 1 as a Continue.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "1 Continue"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "localhost/w3svc Delete IIsWebServer 3"),
              calls.end());
}

// Covers three states in turn: a failing factory, a refused GetObject of the service, and a
// working service.
TEST(WebAdministrationWindows, UnreachableGivesNoService) {
    AdminDouble admin;
    admin.reachable = false;
    WindowsWebAdministration web(admin.Factory());
    EXPECT_EQ(web.OpenWebService(), nullptr);
    admin.reachable = true;
    admin.root->failing_calls = {"GetObject IIsWebService localhost/w3svc"};
    EXPECT_EQ(web.OpenWebService(), nullptr);
    admin.root->failing_calls.clear();
    EXPECT_NE(web.OpenWebService(), nullptr);
}

}  // namespace
