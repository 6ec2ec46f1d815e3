/*
 * Drives the web server's administration objects through late-bound IDispatch calls made by name.
 * Each WebObject here wraps one IDispatch and a shared COM scope. Its methods build VARIANT
 * arguments from texts and WebValues (FillText, FillList, FillValue), pass them to Invoke, and
 * turn results back into WebValues (ValueOf) or child objects (DispatchOf). OpenWebService starts
 * the chain, and every further object comes from GetChild, Create or Children of an earlier one,
 * inheriting its COM scope and factory. Each failing call is logged with the object's path and
 * HRESULT and reported as null, nullopt or false.
 */
#include "web_administration_windows.h"

#include <windows.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "diagnostics.h"
#include "handles.h"
#include "locale_text.h"

namespace {

constexpr const wchar_t* kNamespaceProgId = L"IISNamespace";
constexpr const wchar_t* kMimeMapProgId = L"MimeMap";
// Opened with kind "IIsWebService", it gives the service the path "IIS:/localhost/w3svc".
constexpr const char* kLocalWebService = "localhost/w3svc";

// The most children read from one enumeration, so that an enumerator that never ends cannot
// hold the setup.
constexpr std::size_t kMostChildren = 100000;

// COM of the thread that opened the service, alive while any of its objects is.
using SharedCom = std::shared_ptr<ComScope>;

// For example, ("IIS:/localhost/w3svc Get(MimeMap)", hr) gives "IIS:/localhost/w3svc Get(MimeMap)
// failed (HRESULT …)", with HresultText's rendering of hr.
std::string HresultFailure(const std::string& call, HRESULT result) {
    return call + " failed (HRESULT " + HresultText(result) + ")";
}

// Every diagnostic from this file goes through here with the "web server: " prefix, including
// those from WindowsWebAdministration::Log.
void Log(const std::string& line) {
    LogDiagnostic("web server: " + line);
}

// Converts through UTF-16 and copies exactly that many characters into a BSTR; SysAllocStringLen
// gives null when memory runs out, which callers test as an empty SystemString.
SystemString SystemText(const std::string& text) {
    const std::u16string wide = AnsiToUtf16(text);
    return SystemString(SysAllocStringLen(reinterpret_cast<const OLECHAR*>(wide.data()),
                                          static_cast<UINT>(wide.size())));
}

// A null BSTR counts as the empty string; the length comes from SysStringLen, not from a
// terminator.
std::string AnsiText(BSTR text) {
    if (!text) return {};
    return Utf16ToAnsi(
        std::u16string_view(reinterpret_cast<const char16_t*>(text), SysStringLen(text)));
}

// A VARIANT argument or value built from our values; false when memory ran out.
bool FillText(VARIANT& variant, const std::string& text) {
    SystemString owned = SystemText(text);
    // On failure `variant` is left untouched.
    if (!owned) return false;
    V_VT(&variant) = VT_BSTR;
    // The BSTR passes from the owner to the variant.
    V_BSTR(&variant) = owned.release();
    return true;
}

bool FillList(VARIANT& variant, const std::vector<std::string>& texts) {
    // Zero-based, texts.size() elements; an empty list makes an empty array.
    SAFEARRAYBOUND bound{static_cast<ULONG>(texts.size()), 0};
    SafeArrayOwner array(SafeArrayCreate(VT_VARIANT, 1, &bound));
    if (!array) return false;
    for (std::size_t index = 0; index < texts.size(); ++index) {
        OwnedVariant element;
        // On any failure the partly filled array goes with its owner and `variant` is left
        // untouched.
        if (!FillText(*element.get(), texts[index])) return false;
        LONG position = static_cast<LONG>(index);
        // SafeArrayPutElement stores its own copy of the VARIANT, so `element` keeps the BSTR it
        // was given.
        if (FAILED(SafeArrayPutElement(array.get(), &position, element.get()))) return false;
    }
    // Set only once every element is in, so the caller never gets a half-built list.
    V_VT(&variant) = VT_ARRAY | VT_VARIANT;
    V_ARRAY(&variant) = array.release();
    return true;
}

// Tries text, then 32-bit number, then truth; any other value is taken as the list of texts.
bool FillValue(VARIANT& variant, const WebValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) return FillText(variant, *text);
    if (const auto* number = std::get_if<std::int32_t>(&value)) {
        V_VT(&variant) = VT_I4;
        V_I4(&variant) = *number;
        return true;
    }
    if (const auto* truth = std::get_if<bool>(&value)) {
        V_VT(&variant) = VT_BOOL;
        // VARIANT_BOOL represents true as -1, so the bool cannot be stored as it is.
        V_BOOL(&variant) = *truth ? VARIANT_TRUE : VARIANT_FALSE;
        return true;
    }
    return FillList(variant, std::get<std::vector<std::string>>(value));
}

// The text of a VARIANT by the system's conversion, or nothing when it has none.
std::optional<std::string> VariantText(const VARIANT& variant) {
    // Empty and null give "" rather than nothing, so a missing value reads as an empty text.
    if (V_VT(&variant) == VT_EMPTY || V_VT(&variant) == VT_NULL) return std::string();
    OwnedVariant text;
    // A value without a text form, such as an object, fails the conversion and gives nullopt.
    if (FAILED(VariantChangeType(text.get(), const_cast<VARIANT*>(&variant), 0, VT_BSTR)))
        return std::nullopt;
    return AnsiText(V_BSTR(text.get()));
}

// The elements of a one-dimensional array of VARIANTs, each handed to `use`; false when the
// array is of another kind or `use` refuses an element.
template <typename Use>
bool EachElement(const VARIANT& variant, Use use) {
    // The element type must be VARIANT and the array pointer non-null; a typed array such as
    // VT_ARRAY | VT_BSTR is refused.
    if (V_VT(&variant) != (VT_ARRAY | VT_VARIANT) || !V_ARRAY(&variant)) return false;
    SAFEARRAY* array = V_ARRAY(&variant);
    if (SafeArrayGetDim(array) != 1) return false;
    // Bounds need not start at 0: with bounds 1 and 3 the loop visits 1, 2 and 3. An array with no
    // elements has its upper bound below its lower one, so the loop does not run and the result is
    // true.
    LONG low = 0;
    LONG high = -1;
    if (FAILED(SafeArrayGetLBound(array, 1, &low)) || FAILED(SafeArrayGetUBound(array, 1, &high))) {
        return false;
    }
    for (LONG position = low; position <= high; ++position) {
        OwnedVariant element;
        // The element is a copy owned by `element`, so `use` sees a value that lives only for its
        // own call.
        if (FAILED(SafeArrayGetElement(array, &position, element.get()))) return false;
        if (!use(element.value())) return false;
    }
    return true;
}

std::optional<WebValue> ValueOf(const VARIANT& variant) {
    switch (V_VT(&variant)) {
        case VT_BOOL:
            return WebValue(V_BOOL(&variant) != VARIANT_FALSE);
        case VT_I1:
        case VT_I2:
        case VT_I4:
        case VT_UI1:
        case VT_UI2:
        case VT_UI4:
        case VT_INT:
        case VT_UINT: {
            OwnedVariant number;
            // An unsigned value beyond the int32 range, such as 4000000000 in VT_UI4, fails with
            // overflow and leaves the switch, so it comes back as the text "4000000000".
            if (SUCCEEDED(
                    VariantChangeType(number.get(), const_cast<VARIANT*>(&variant), 0, VT_I4))) {
                return WebValue(std::int32_t{V_I4(number.get())});
            }
            break;
        }
        // One element without a text makes the whole value nothing.
        case VT_ARRAY | VT_VARIANT: {
            std::vector<std::string> texts;
            const bool read = EachElement(variant, [&texts](const VARIANT& element) {
                std::optional<std::string> text = VariantText(element);
                if (text) texts.push_back(std::move(*text));
                return text.has_value();
            });
            if (!read) return std::nullopt;
            return WebValue(std::move(texts));
        }
        default:
            break;
    }
    std::optional<std::string> text = VariantText(variant);
    if (!text) return std::nullopt;
    return WebValue(std::move(*text));
}

// An IDispatch call by name. `arguments` are in their written order; a property put names its
// one argument DISPID_PROPERTYPUT. The result is left in `result` (may be null).
HRESULT Invoke(IDispatch& object, const wchar_t* name, WORD kind, std::vector<VARIANT*> arguments,
               VARIANT* result) {
    // The name is resolved again on every call; no DISPID is cached.
    DISPID member = DISPID_UNKNOWN;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    HRESULT status = object.GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &member);
    if (FAILED(status)) return status;
    std::vector<VARIANT> reversed;
    // IDispatch::Invoke takes arguments last to first, so PutVariant's {name, value} reaches the
    // object as [value, name].
    for (auto argument = arguments.rbegin(); argument != arguments.rend(); ++argument) {
        reversed.push_back(**argument);  // a shallow copy: the caller keeps ownership
    }
    DISPID put = DISPID_PROPERTYPUT;
    // A property put must name its single argument DISPID_PROPERTYPUT or the object refuses it;
    // other kinds pass no named arguments.
    DISPPARAMS parameters{reversed.data(), kind == DISPATCH_PROPERTYPUT ? &put : nullptr,
                          static_cast<UINT>(reversed.size()),
                          kind == DISPATCH_PROPERTYPUT ? 1u : 0u};
    EXCEPINFO exception{};
    UINT wrong_argument = 0;
    status = object.Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, kind, &parameters, result,
                           &exception, &wrong_argument);
    // Invoke may fill these strings on DISP_E_EXCEPTION. They go to SystemString, the owner this
    // file uses for the BSTRs it allocates; only the scode is used.
    const SystemString source(exception.bstrSource);
    const SystemString description(exception.bstrDescription);
    const SystemString help(exception.bstrHelpFile);
    // The object's own failure code replaces the generic DISP_E_EXCEPTION, so callers can test
    // codes such as kPropertyNotFound.
    if (status == DISP_E_EXCEPTION && FAILED(exception.scode)) return exception.scode;
    return status;
}

// The IDispatch of a VARIANT that holds an object, or null.
ComOwner<IDispatch> DispatchOf(const VARIANT& variant) {
    IUnknown* unknown = nullptr;
    if (V_VT(&variant) == VT_DISPATCH) unknown = V_DISPATCH(&variant);
    // Both object kinds are accepted; any other type, or a null pointer in either, gives null.
    if (V_VT(&variant) == VT_UNKNOWN) unknown = V_UNKNOWN(&variant);
    if (!unknown) return nullptr;
    IDispatch* dispatch = nullptr;
    // QueryInterface adds a reference that the returned owner holds; the variant keeps its own.
    if (FAILED(unknown->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)))) {
        return nullptr;
    }
    return ComOwner<IDispatch>(dispatch);
}

// E_ADS_PROPERTY_NOT_FOUND: the object has no value of the property.
constexpr HRESULT kPropertyNotFound = static_cast<HRESULT>(0x8000500DUL);

// A new object of the programmatic identifier, or null (logged).
ComOwner<IDispatch> CreateObject(const AutomationFactory& factory, const wchar_t* prog_id,
                                 const std::string& what) {
    // Preset so that a factory which fails without setting `status` still logs a failure code.
    HRESULT status = E_FAIL;
    ComOwner<IDispatch> object(factory(prog_id, status));
    if (!object) Log(HresultFailure("creating the object \"" + what + "\"", status));
    return object;
}

// One administration object at `path_`. Each call is an Invoke by name on `object_`, and each
// child it opens gets the same COM scope and factory and the path extended by "/" and the child's
// name.
class WindowsWebObject : public WebObject {
  public:
    WindowsWebObject(SharedCom com, const AutomationFactory& factory, ComOwner<IDispatch> object,
                     std::string path)
        : com_(std::move(com)),
          factory_(factory),
          object_(std::move(object)),
          path_(std::move(path)) {}

    // The object that `object`.GetObject(kind, name) gives, or null.
    static std::unique_ptr<WebObject> Open(const SharedCom& com, const AutomationFactory& factory,
                                           IDispatch& object, const std::string& path,
                                           const wchar_t* call, const std::string& kind,
                                           const std::string& name) {
        // The argument owners must outlive the call, because Invoke copies the VARIANTs only
        // shallowly.
        OwnedVariant kind_argument;
        OwnedVariant name_argument;
        OwnedVariant result;
        if (!FillText(*kind_argument.get(), kind) || !FillText(*name_argument.get(), name)) {
            return nullptr;
        }
        const HRESULT status = Invoke(object, call, DISPATCH_METHOD,
                                      {kind_argument.get(), name_argument.get()}, result.get());
        // For the service this reads "IIS: GetObject(IIsWebService, localhost/w3svc)".
        const std::string what = path + " " + Narrow(call) + "(" + kind + ", " + name + ")";
        if (FAILED(status)) {
            Log(HresultFailure(what, status));
            return nullptr;
        }
        // A successful call that returns no object, such as an empty variant, still counts as a
        // failure.
        ComOwner<IDispatch> child = DispatchOf(result.value());
        if (!child) {
            Log(what + " gave no object");
            return nullptr;
        }
        return std::make_unique<WindowsWebObject>(com, factory, std::move(child),
                                                  path + "/" + name);
    }

    std::unique_ptr<WebObject> GetChild(const std::string& kind, const std::string& name) override {
        return Open(com_, factory_, *object_, path_, L"GetObject", kind, name);
    }

    std::unique_ptr<WebObject> Create(const std::string& kind, const std::string& name) override {
        return Open(com_, factory_, *object_, path_, L"Create", kind, name);
    }

    bool Delete(const std::string& kind, const std::string& name) override {
        OwnedVariant kind_argument;
        OwnedVariant name_argument;
        if (!FillText(*kind_argument.get(), kind) || !FillText(*name_argument.get(), name)) {
            return false;
        }
        return Call(L"Delete", {kind_argument.get(), name_argument.get()}, nullptr);
    }

    std::optional<WebValue> Get(const std::string& property) override {
        OwnedVariant result;
        // A failed Get has already been logged by GetVariant.
        if (FAILED(GetVariant(property, result))) return std::nullopt;
        std::optional<WebValue> value = ValueOf(result.value());
        if (!value) Log(path_ + " Get(" + property + ") gave a value without text");
        return value;
    }

    bool Put(const std::string& property, const WebValue& value) override {
        OwnedVariant variant;
        // Only the Put method is called here; SetInfo is a separate call.
        if (!FillValue(*variant.get(), value)) return false;
        return PutVariant(property, variant);
    }

    bool SetInfo() override { return Call(L"SetInfo", {}, nullptr); }

    std::optional<std::vector<WebChild>> Children() override {
        OwnedVariant enumerator_variant;
        DISPPARAMS none{nullptr, nullptr, 0, 0};
        // DISPID_NEWENUM is asked for as both a property get and a method, so either form of
        // _NewEnum answers.
        HRESULT status = object_->Invoke(DISPID_NEWENUM, IID_NULL, LOCALE_USER_DEFAULT,
                                         DISPATCH_PROPERTYGET | DISPATCH_METHOD, &none,
                                         enumerator_variant.get(), nullptr, nullptr);
        IUnknown* unknown = nullptr;
        if (SUCCEEDED(status)) {
            const VARIANT& value = enumerator_variant.value();
            if (V_VT(&value) == VT_UNKNOWN) unknown = V_UNKNOWN(&value);
            if (V_VT(&value) == VT_DISPATCH) unknown = V_DISPATCH(&value);
            // A success that yields no object is turned into E_NOINTERFACE, so it is logged like
            // any other failure.
            if (!unknown) status = E_NOINTERFACE;
        }
        IEnumVARIANT* raw = nullptr;
        if (SUCCEEDED(status)) {
            status = unknown->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(&raw));
        }
        if (FAILED(status)) {
            Log(HresultFailure(path_ + " _NewEnum", status));
            return std::nullopt;
        }
        // `raw` is set only when QueryInterface succeeded, so taking ownership after the failure
        // check loses no reference.
        const ComOwner<IEnumVARIANT> enumerator(raw);
        std::vector<WebChild> children;
        // At kMostChildren items the loop stops without a diagnostic and returns what it has read.
        while (children.size() < kMostChildren) {
            OwnedVariant item;
            ULONG fetched = 0;
            status = enumerator->Next(1, item.get(), &fetched);
            if (FAILED(status)) {
                Log(HresultFailure(path_ + " IEnumVARIANT::Next", status));
                return std::nullopt;
            }
            // S_FALSE, or no item fetched, ends the enumeration.
            if (status != S_OK || fetched != 1) break;
            ComOwner<IDispatch> child = DispatchOf(item.value());
            // Items that are not objects are skipped, but a child without a Class or Name text
            // fails the whole list; PropertyText has logged why.
            if (!child) continue;
            std::optional<std::string> class_name = PropertyText(*child, L"Class");
            std::optional<std::string> name = PropertyText(*child, L"Name");
            if (!class_name || !name) return std::nullopt;
            const std::string path = path_ + "/" + *name;
            children.push_back(
                {std::move(*class_name), std::move(*name),
                 std::make_unique<WindowsWebObject>(com_, factory_, std::move(child), path)});
        }
        return children;
    }

    bool Control(SiteControl control) override {
        // Indexed by the SiteControl value, so this array's order must follow the enumeration's:
        // value 0 calls Start and value 3 calls Continue.
        static const wchar_t* const kCalls[] = {L"Start", L"Stop", L"Pause", L"Continue"};
        return Call(kCalls[static_cast<std::size_t>(control)], {}, nullptr);
    }

    bool EnableWebServiceExtension(const std::string& extension) override {
        return CallWithText(L"EnableWebServiceExtension", extension);
    }

    bool EnableExtensionFile(const std::string& file) override {
        return CallWithText(L"EnableExtensionFile", file);
    }

    bool AppCreate2(std::int32_t mode) override {
        OwnedVariant argument;
        V_VT(argument.get()) = VT_I4;
        V_I4(argument.get()) = mode;
        return Call(L"AppCreate2", {argument.get()}, nullptr);
    }

    std::optional<std::vector<MimeMapping>> MimeMap() override {
        OwnedVariant list;
        std::vector<MimeMapping> mappings;
        const HRESULT status = GetVariant("MimeMap", list);
        // A folder without the property gives an empty list rather than a failure.
        if (status == kPropertyNotFound) return mappings;
        if (FAILED(status)) return std::nullopt;
        const VARIANT& value = list.value();
        if (V_VT(&value) == VT_EMPTY || V_VT(&value) == VT_NULL) return mappings;
        // Every element must be an object with Extension and MimeType texts; one bad element fails
        // the whole read.
        const bool read = EachElement(value, [this, &mappings](const VARIANT& element) {
            const ComOwner<IDispatch> entry = DispatchOf(element);
            if (!entry) return false;
            std::optional<std::string> extension = PropertyText(*entry, L"Extension");
            std::optional<std::string> type = PropertyText(*entry, L"MimeType");
            if (!extension || !type) return false;
            mappings.push_back({std::move(*extension), std::move(*type)});
            return true;
        });
        if (!read) {
            Log(path_ + " MimeMap is no list of MIME entries");
            return std::nullopt;
        }
        return mappings;
    }

    bool PutMimeMap(const std::vector<MimeMapping>& mappings) override {
        // The whole list is rebuilt, with a new MimeMap object from the factory for each mapping.
        SAFEARRAYBOUND bound{static_cast<ULONG>(mappings.size()), 0};
        SafeArrayOwner array(SafeArrayCreate(VT_VARIANT, 1, &bound));
        if (!array) return false;
        for (std::size_t index = 0; index < mappings.size(); ++index) {
            ComOwner<IDispatch> entry = CreateObject(factory_, kMimeMapProgId, "MimeMap");
            if (!entry || !PutProperty(*entry, L"Extension", mappings[index].extension) ||
                !PutProperty(*entry, L"MimeType", mappings[index].type)) {
                // Any failure abandons the list: the array's owner frees what was already placed,
                // and nothing is put.
                return false;
            }
            OwnedVariant element;
            V_VT(element.get()) = VT_DISPATCH;
            // The variant takes over the object's reference, and SafeArrayPutElement adds a
            // reference for its own copy.
            V_DISPATCH(element.get()) = entry.release();
            LONG position = static_cast<LONG>(index);
            if (FAILED(SafeArrayPutElement(array.get(), &position, element.get()))) return false;
        }
        OwnedVariant list;
        V_VT(list.get()) = VT_ARRAY | VT_VARIANT;
        V_ARRAY(list.get()) = array.release();
        // Replaces the property's whole value; SetInfo is left to the caller.
        return PutVariant("MimeMap", list);
    }

  private:
    // Keeps the low byte of each wide character, which suffices for the ASCII member names this
    // file passes.
    static std::string Narrow(const wchar_t* text) {
        std::string narrow;
        for (; *text; ++text) narrow += static_cast<char>(*text);
        return narrow;
    }

    // A property of an object by its own name (DISPATCH_PROPERTYGET) as text.
    std::optional<std::string> PropertyText(IDispatch& object, const wchar_t* name) {
        OwnedVariant value;
        const HRESULT status = Invoke(object, name, DISPATCH_PROPERTYGET, {}, value.get());
        if (FAILED(status)) {
            Log(HresultFailure(path_ + " child " + Narrow(name), status));
            return std::nullopt;
        }
        return VariantText(value.value());
    }

    bool PutProperty(IDispatch& object, const wchar_t* name, const std::string& text) {
        OwnedVariant value;
        if (!FillText(*value.get(), text)) return false;
        const HRESULT status = Invoke(object, name, DISPATCH_PROPERTYPUT, {value.get()}, nullptr);
        if (FAILED(status)) Log(HresultFailure("MimeMap " + Narrow(name), status));
        return SUCCEEDED(status);
    }

    // The property's value in `result`; the HRESULT of the call.
    HRESULT GetVariant(const std::string& property, OwnedVariant& result) {
        OwnedVariant name;
        if (!FillText(*name.get(), property)) return E_OUTOFMEMORY;
        const HRESULT status =
            Invoke(*object_, L"Get", DISPATCH_METHOD, {name.get()}, result.get());
        if (FAILED(status)) Log(HresultFailure(path_ + " Get(" + property + ")", status));
        return status;
    }

    // `value` must outlive the call, because Invoke copies it only shallowly.
    bool PutVariant(const std::string& property, OwnedVariant& value) {
        OwnedVariant name;
        if (!FillText(*name.get(), property)) return false;
        const HRESULT status =
            Invoke(*object_, L"Put", DISPATCH_METHOD, {name.get(), value.get()}, nullptr);
        if (FAILED(status)) Log(HresultFailure(path_ + " Put(" + property + ")", status));
        return SUCCEEDED(status);
    }

    bool CallWithText(const wchar_t* call, const std::string& text) {
        OwnedVariant argument;
        if (!FillText(*argument.get(), text)) return false;
        return Call(call, {argument.get()}, nullptr);
    }

    // `arguments` are in written order; Invoke reverses them.
    bool Call(const wchar_t* call, std::vector<VARIANT*> arguments, VARIANT* result) {
        const HRESULT status =
            Invoke(*object_, call, DISPATCH_METHOD, std::move(arguments), result);
        if (FAILED(status)) Log(HresultFailure(path_ + " " + Narrow(call), status));
        return SUCCEEDED(status);
    }

    // Declared first: COM stays initialised until the object has been released.
    SharedCom com_;
    const AutomationFactory& factory_;  // the administration's, which outlives its objects
    ComOwner<IDispatch> object_;
    std::string path_;
};

}  // namespace

// The returned function keeps no state; `status` holds the HRESULT of whichever step failed.
AutomationFactory SystemAutomationFactory() {
    return [](const wchar_t* prog_id, HRESULT& status) -> IDispatch* {
        CLSID id{};
        status = CLSIDFromProgID(prog_id, &id);
        if (FAILED(status)) return nullptr;
        IDispatch* object = nullptr;
        // Both in-process and out-of-process servers are accepted.
        status = CoCreateInstance(id, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                                  IID_IDispatch, reinterpret_cast<void**>(&object));
        return SUCCEEDED(status) ? object : nullptr;
    };
}

std::unique_ptr<WebObject> WindowsWebAdministration::OpenWebService() {
    // Declared before `root`, so `root` is released while COM is still initialised; the scope then
    // lives on in every object opened from the service.
    const SharedCom com = std::make_shared<ComScope>(COINIT_APARTMENTTHREADED);
    const ComOwner<IDispatch> root = CreateObject(factory_, kNamespaceProgId, "IISNamespace");
    // CreateObject has already logged the failure.
    if (!root) return nullptr;
    // The namespace object is released on return; only the service object is kept.
    return WindowsWebObject::Open(com, factory_, *root, "IIS:", L"GetObject", "IIsWebService",
                                  kLocalWebService);
}

// ::Log names this file's helper in the unnamed namespace; without the qualifier the call would
// find this member and call itself.
void WindowsWebAdministration::Log(const std::string& line) {
    ::Log(line);
}
