#pragma once
// A small component model in the manner of COM, for the shared libraries of the program (Morvida,
// Tessavel) and the program that creates their classes by class identifier.
//
// - Interfaces are C++ abstract classes whose virtual functions keep the order of the type
//   library's table: IUnknown's three entries, IDispatch's four, then the interface's own members.
//   A caller may therefore bind to an entry by its number. Interfaces declare no virtual
//   destructor (it would take entries of the table); objects delete themselves in Release.
// - Every entry returns an HRESULT; results come back through the last, pointer parameter.
//   Strings given to an entry are `const char *` in UTF-8, where null is the empty string (as a
//   null BSTR is); strings handed back are written into the caller's std::string, since caller and
//   component share one C++ runtime. Objects handed back carry one reference for the caller.
// - A component library exports, with C linkage, DllGetClassObject, DllCanUnloadNow,
//   DllRegisterServer and DllUnregisterServer (the Dll... function types below). Its register
//   entry writes HKEY_CLASSES_ROOT\CLSID, \Interface, \TypeLib and the ProgID through
//   registerServer(); creation by class identifier finds InprocServer32 there, loads the library
//   and asks it for its class factory, which is kept per class for later creations.
//
// Targets: qm_com (a shared library, so that the per-thread error information is one for the
// program and every component loaded into it) holds everything up to "Registration and creation";
// that last section is qm_com_registration, linked by the program and by each component library.

#include "qm/Failure.h"
#include "qm/Guid.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qm::registry {
class Registry;
}

namespace qm::com {

// ---------------------------------------------------------------------------------------------
// Results

using HRESULT = std::int32_t;

constexpr HRESULT hresult(std::uint32_t bits) { return static_cast<HRESULT>(bits); }

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = hresult(0x80004001U);
constexpr HRESULT E_NOINTERFACE = hresult(0x80004002U);
constexpr HRESULT E_POINTER = hresult(0x80004003U);
constexpr HRESULT E_FAIL = hresult(0x80004005U);
constexpr HRESULT E_UNEXPECTED = hresult(0x8000FFFFU);
constexpr HRESULT E_OUTOFMEMORY = hresult(0x8007000EU);
constexpr HRESULT E_INVALIDARG = hresult(0x80070057U);
constexpr HRESULT E_ACCESSDENIED = hresult(0x80070005U);
constexpr HRESULT CLASS_E_NOAGGREGATION = hresult(0x80040110U);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = hresult(0x80040111U);
constexpr HRESULT REGDB_E_CLASSNOTREG = hresult(0x80040154U);
constexpr HRESULT CO_E_DLLNOTFOUND = hresult(0x800401F8U);
constexpr HRESULT CO_E_ERRORINDLL = hresult(0x800401F9U);
constexpr HRESULT SELFREG_E_TYPELIB = hresult(0x80040200U);
constexpr HRESULT SELFREG_E_CLASS = hresult(0x80040201U);
constexpr HRESULT DISP_E_UNKNOWNINTERFACE = hresult(0x80020001U);
constexpr HRESULT DISP_E_MEMBERNOTFOUND = hresult(0x80020003U);
constexpr HRESULT DISP_E_PARAMNOTFOUND = hresult(0x80020004U);
constexpr HRESULT DISP_E_TYPEMISMATCH = hresult(0x80020005U);
constexpr HRESULT DISP_E_UNKNOWNNAME = hresult(0x80020006U);
constexpr HRESULT DISP_E_EXCEPTION = hresult(0x80020009U);
constexpr HRESULT DISP_E_BADPARAMCOUNT = hresult(0x8002000EU);

constexpr bool succeeded(HRESULT hr) { return hr >= 0; }
constexpr bool failed(HRESULT hr) { return hr < 0; }

// An automation error number as a component returns it: failure codes stay as they are, the small
// numbers of the Basic runtime (5, 91, ...) travel in FACILITY_CONTROL, as Visual Basic sends them.
constexpr HRESULT hresultFromErrorNumber(std::int32_t number) {
    return number < 0 ? number : hresult(0x800A0000U | (static_cast<std::uint32_t>(number) & 0xFFFFU));
}
constexpr std::int32_t errorNumberFromHresult(HRESULT hr) {
    return (static_cast<std::uint32_t>(hr) & 0xFFFF0000U) == 0x800A0000U
               ? static_cast<std::int32_t>(static_cast<std::uint32_t>(hr) & 0xFFFFU)
               : hr;
}

// ---------------------------------------------------------------------------------------------
// Identifiers

// One identifier type for the whole program (qm/Guid.h); the component model names it here.
using qm::Guid;
using qm::guid;
using qm::GuidHash;

constexpr Guid IID_IUnknown = guid("{00000000-0000-0000-C000-000000000046}");
constexpr Guid IID_IDispatch = guid("{00020400-0000-0000-C000-000000000046}");
constexpr Guid IID_IClassFactory = guid("{00000001-0000-0000-C000-000000000046}");
constexpr Guid IID_NULL = Guid{};
// The automation marshaler that dual interfaces name as their proxy.
constexpr Guid CLSID_PSOAInterface = guid("{00020424-0000-0000-C000-000000000046}");

// ---------------------------------------------------------------------------------------------
// Interfaces

class IUnknown {
public:
    virtual HRESULT QueryInterface(const Guid &iid, void **object) = 0; // entry 0
    virtual std::uint32_t AddRef() = 0;                                 // entry 1
    virtual std::uint32_t Release() = 0;                                // entry 2

protected:
    ~IUnknown() = default;
};

// A counted reference. Taking an object from an out parameter: `ptr.put()`; from a raw pointer
// that already carries a reference: `ComPtr<T>::adopt(p)`; otherwise construction adds one.
template <class T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    explicit ComPtr(T *object) : p_(object) {
        if (p_) p_->AddRef();
    }
    ComPtr(const ComPtr &other) : ComPtr(other.p_) {}
    ComPtr(ComPtr &&other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    ~ComPtr() { reset(); }
    ComPtr &operator=(ComPtr other) noexcept {
        std::swap(p_, other.p_);
        return *this;
    }

    static ComPtr adopt(T *object) {
        ComPtr ptr;
        ptr.p_ = object;
        return ptr;
    }

    T *get() const { return p_; }
    T *operator->() const { return p_; }
    T &operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }

    void reset() {
        if (T *old = std::exchange(p_, nullptr)) old->Release();
    }
    T *detach() { return std::exchange(p_, nullptr); }
    // Releases what is held and returns the slot for an out parameter (`void **` through `putVoid`).
    T **put() {
        reset();
        return &p_;
    }
    void **putVoid() {
        reset();
        return reinterpret_cast<void **>(&p_);
    }

    // The object's interface `iid` as U, or empty when it has none.
    template <class U>
    ComPtr<U> query(const Guid &iid) const {
        ComPtr<U> other;
        if (p_) p_->QueryInterface(iid, other.putVoid());
        return other;
    }

    friend bool operator==(const ComPtr &a, const ComPtr &b) { return a.p_ == b.p_; }

private:
    T *p_ = nullptr;
};

class IDispatch;

using DispId = std::int32_t;
constexpr DispId DISPID_UNKNOWN = -1;
constexpr DispId DISPID_VALUE = 0;
constexpr DispId DISPID_PROPERTYPUT = -3;

// An automation Boolean: -1 is True, 0 is False.
using VariantBool = std::int16_t;
constexpr VariantBool VARIANT_TRUE = -1;
constexpr VariantBool VARIANT_FALSE = 0;

// Invoke's kinds of call, as automation numbers them.
constexpr std::uint16_t DISPATCH_METHOD = 1;
constexpr std::uint16_t DISPATCH_PROPERTYGET = 2;
constexpr std::uint16_t DISPATCH_PROPERTYPUT = 4;
constexpr std::uint16_t DISPATCH_PROPERTYPUTREF = 8;

// The automation value types that cross our interfaces, with automation's numbers.
enum class VarType : std::uint16_t {
    Empty = 0,
    Null = 1,
    I2 = 2,
    I4 = 3,
    R8 = 5,
    Date = 7,
    Bstr = 8,
    Dispatch = 9,
    Error = 10,
    Bool = 11,
    Unknown = 13,
    UI1 = 17,
};

// An automation value. Integers of every width and Booleans (-1 for True) sit in `integer`,
// dates and doubles in `real`, strings in `text`, objects in `object`.
struct Variant {
    VarType type = VarType::Empty;
    std::int64_t integer = 0;
    double real = 0;
    std::string text;
    ComPtr<IUnknown> object;

    static Variant int32(std::int32_t value) {
        Variant v;
        v.type = VarType::I4;
        v.integer = value;
        return v;
    }
    static Variant boolean(bool value) {
        Variant v;
        v.type = VarType::Bool;
        v.integer = value ? -1 : 0;
        return v;
    }
    static Variant string(std::string value) {
        Variant v;
        v.type = VarType::Bstr;
        v.text = std::move(value);
        return v;
    }
    static Variant dispatch(IDispatch *object);
    // The value of an omitted optional argument.
    static Variant missing() {
        Variant v;
        v.type = VarType::Error;
        v.integer = DISP_E_PARAMNOTFOUND;
        return v;
    }

    bool isMissing() const { return type == VarType::Error && integer == DISP_E_PARAMNOTFOUND; }
};

// Arguments of Invoke in call order (first argument first), then the identifiers of the named
// ones; a property put names its one argument DISPID_PROPERTYPUT.
struct DispParams {
    std::vector<Variant> arguments;
    std::vector<DispId> namedArguments;
};

// What a failing Invoke (DISP_E_EXCEPTION) or a failing entry tells about its failure.
struct ExceptionInfo {
    std::int32_t number = 0; // the automation error number (see hresultFromErrorNumber)
    std::string source;
    std::string description;
};

class IDispatch : public IUnknown {
public:
    // Type information is reached through the component's type library, not through the object:
    // implementations answer 0 and E_NOTIMPL.
    virtual HRESULT GetTypeInfoCount(std::uint32_t *count) = 0;                                  // entry 3
    virtual HRESULT GetTypeInfo(std::uint32_t index, std::uint32_t locale, IUnknown **info) = 0; // entry 4
    // Names compare without regard to case, as automation does.
    virtual HRESULT GetIDsOfNames(const Guid &iid, const char *const *names, std::uint32_t count, std::uint32_t locale,
                                  DispId *ids) = 0; // entry 5
    virtual HRESULT Invoke(DispId member, const Guid &iid, std::uint32_t locale, std::uint16_t flags,
                           DispParams *params, Variant *result, ExceptionInfo *exception,
                           std::uint32_t *argumentError) = 0; // entry 6

protected:
    ~IDispatch() = default;
};

inline Variant Variant::dispatch(IDispatch *object) {
    Variant v;
    v.type = VarType::Dispatch;
    v.object = ComPtr<IUnknown>(object);
    return v;
}

class IClassFactory : public IUnknown {
public:
    virtual HRESULT CreateInstance(IUnknown *outer, const Guid &iid, void **object) = 0;
    virtual HRESULT LockServer(bool lock) = 0;

protected:
    ~IClassFactory() = default;
};

// The exports of a component library, looked up by these names.
extern "C" {
using DllGetClassObjectFunction = HRESULT (*)(const Guid &clsid, const Guid &iid, void **object);
using DllCanUnloadNowFunction = HRESULT (*)();
using DllRegisterServerFunction = HRESULT (*)();
using DllUnregisterServerFunction = HRESULT (*)();
}

// ---------------------------------------------------------------------------------------------
// Error information of the calling thread (what SetErrorInfo and GetErrorInfo keep): a failing
// entry leaves the details of its failure here for the caller, which takes them once.

void setErrorInfo(ExceptionInfo info);
std::optional<ExceptionInfo> takeErrorInfo();

// Leaves the failure for the caller and returns the HRESULT that carries its number.
HRESULT raise(std::int32_t number, std::string source, std::string description);

// Throws a qm::Failure for a failing `hr`: the thread's error information when an entry left
// some, else the number with `what` as description. Returns `hr` otherwise.
HRESULT check(HRESULT hr, std::string_view what);

// ---------------------------------------------------------------------------------------------
// Late binding through IDispatch, by name (case ignored). Each throws a qm::Failure naming the
// member when the object has no such member or the call fails.

Variant getProperty(IDispatch *object, const char *name);
void putProperty(IDispatch *object, const char *name, Variant value);
Variant callMethod(IDispatch *object, const char *name, std::vector<Variant> arguments = {});

// One member of an IDispatch implementation's name table.
struct DispatchName {
    const char *name;
    DispId id;
};
// GetIDsOfNames over a fixed table: the first name is the member, the others are answered
// DISPID_UNKNOWN (named arguments are not supported by our components).
HRESULT idsOfNames(const DispatchName *table, std::size_t size, const char *const *names, std::uint32_t count,
                   DispId *ids);

// ---------------------------------------------------------------------------------------------
// Serving classes from a component library

// A class factory for one class, with the lifetime of the library (its AddRef and Release count
// nothing). `make` creates an object and returns its interface `iid` with one reference.
class ClassFactory final : public IClassFactory {
public:
    using Make = HRESULT (*)(const Guid &iid, void **object);
    explicit ClassFactory(Make make) : make_(make) {}

    HRESULT QueryInterface(const Guid &iid, void **object) override;
    std::uint32_t AddRef() override { return 2; }
    std::uint32_t Release() override { return 1; }
    HRESULT CreateInstance(IUnknown *outer, const Guid &iid, void **object) override;
    HRESULT LockServer(bool lock) override;

    // Locks taken through LockServer and not yet given back.
    long locks() const { return locks_; }

private:
    Make make_;
    long locks_ = 0;
};

// The absolute path of the shared library (or program) holding `address`: a library finds its
// own file with the address of one of its functions.
std::filesystem::path modulePath(const void *address);

// ---------------------------------------------------------------------------------------------
// Registration and creation (qm_com_registration)

struct ClassRegistration {
    Guid clsid;
    std::string name;   // default value of CLSID\{clsid}, e.g. "ErrorTrace"
    std::string progId; // "Morvida.ErrorTrace"; also ProgID\CLSID
    std::string threadingModel = "Apartment";
    std::string version;  // CLSID\{clsid}\VERSION when not empty, e.g. "1.0"
    bool control = false; // an ActiveX control: adds the "Control" key
    // Further subkeys of CLSID\{clsid} with their default values, e.g. {"MiscStatus", "0"}.
    std::vector<std::pair<std::string, std::string>> extraKeys;
};

struct InterfaceRegistration {
    Guid iid;
    std::string name; // "_ErrorTrace"
};

struct TypeLibRegistration {
    Guid libid;
    std::uint16_t major = 1, minor = 0;
    std::string helpString;     // default value of TypeLib\{libid}\major.minor
    std::filesystem::path file; // absolute; TypeLib\{libid}\major.minor\0\win32
    std::uint32_t flags = 0;    // FLAGS; HELPDIR is the file's folder
};

struct ServerRegistration {
    std::filesystem::path library; // absolute path of the .so (InprocServer32)
    std::vector<ClassRegistration> classes;
    std::vector<InterfaceRegistration> interfaces; // registered against `typeLib`
    std::optional<TypeLibRegistration> typeLib;
};

// Writes (or removes) every key of `server` under HKEY_CLASSES_ROOT. S_OK, or SELFREG_E_CLASS /
// SELFREG_E_TYPELIB when a key cannot be written (a missing type library file is such a case).
HRESULT registerServer(registry::Registry &registry, const ServerRegistration &server);
HRESULT unregisterServer(registry::Registry &registry, const ServerRegistration &server);

// What a component library's DllRegisterServer and DllUnregisterServer do: register (or remove)
// the server `describe` gives in the process's one registry, Registry::instance(), which the
// host and every library it loads share, in one save: all its keys or none. A failure to describe
// the server, to reach the registry or to save it is SELFREG_E_CLASS, never an exception out of
// the entry.
enum class RegistrationChange { Register, Unregister };
HRESULT changeOwnRegistration(RegistrationChange change, const std::function<ServerRegistration()> &describe);

// The class identifier registered for a programmatic identifier (ProgID\CLSID).
std::optional<Guid> clsidFromProgId(registry::Registry &registry, std::string_view progId);

// Creates an object of the class `clsid` and returns its interface `iid`, as CoCreateInstance:
// the class is looked up in `registry` (Registry::instance() unless given), its InprocServer32
// library loaded and its factory kept for this thread's later creations. Failure results are
// REGDB_E_CLASSNOTREG, CO_E_DLLNOTFOUND, CO_E_ERRORINDLL or the factory's own, with a text in
// the thread's error information that names the class (with `displayName` when given), the
// library and the loader's message.
HRESULT createInstance(const Guid &clsid, const Guid &iid, void **object, std::string_view displayName = {},
                       registry::Registry *registry = nullptr);

// The same, throwing a qm::Failure with that text:
//   "Class {17A81689-B04C-11D4-8486-0000E20453C8} (Morvida.ErrorTrace) is not registered"
//   "Class {...} (Morvida.ErrorTrace) cannot be created: cannot load '/path/libmorvida.so': <loader message>"
template <class T>
ComPtr<T> create(const Guid &clsid, const Guid &iid, std::string_view displayName = {},
                 registry::Registry *registry = nullptr) {
    ComPtr<T> object;
    check(createInstance(clsid, iid, object.putVoid(), displayName, registry), "create " + clsid.toString());
    return object;
}

// Forgets this thread's cached class factories (after a class was registered anew elsewhere).
// Loaded libraries stay loaded until the process ends, as objects of theirs may still live.
void forgetClassFactories();

} // namespace qm::com
