/*
 * Gives late-bound callers two automation objects: one holding the number, source and description
 * of an error, the other read-only facts about the application. A caller turns a name into an
 * identifier through GetIDsOfNames, which searches the tables below, and passes it to Invoke,
 * whose switch reads or changes the fields. The error object is kept one per thread and also has
 * typed methods, which work on the same fields as Invoke. Both objects count references and delete
 * themselves when the count reaches zero.
 */
#include "qm/com/Automation.h"

namespace qm::com {
namespace {

// Dispatch identifiers as the Basic runtime's Err object numbers them; Number is its value.
constexpr DispatchName ErrorRecordNames[] = {
    {"Number", DISPID_VALUE}, {"Source", 1}, {"Description", 2}, {"Raise", 3}, {"Clear", 4},
};

// These numbers are the case labels in ApplicationInfo::Invoke, so an entry added or renumbered
// here needs the same change there.
constexpr DispatchName ApplicationNames[] = {
    {"EXEName", 1}, {"Major", 2}, {"Minor", 3}, {"Revision", 4}, {"Title", 5}, {"Path", 6},
};

// Method calls count as reads because a late-bound caller often cannot tell a property read from a
// call without arguments. A plain property put gives false.
bool isGet(std::uint16_t flags) { return (flags & (DISPATCH_PROPERTYGET | DISPATCH_METHOD)) != 0; }

// The text of an argument: strings as they are, numbers in decimal, Empty as "".
std::optional<std::string> textOf(const Variant &v) {
    switch (v.type) {
    case VarType::Bstr: return v.text;
    case VarType::Empty: return std::string();
    case VarType::I2:
    case VarType::I4:
    case VarType::UI1: return std::to_string(v.integer);
    default: return std::nullopt;
    }
}

// Text is not parsed: a Bstr "5" gives nullopt, which ErrorRecord::Invoke reports as a type
// mismatch.
std::optional<std::int32_t> numberOf(const Variant &v) {
    switch (v.type) {
    case VarType::I2:
    case VarType::I4:
    case VarType::UI1:
    case VarType::Bool: return static_cast<std::int32_t>(v.integer);
    case VarType::R8: return static_cast<std::int32_t>(v.real);
    default: return std::nullopt;
    }
}

template <class Object>
HRESULT queryDispatch(Object *self, const Guid &iid, void **object, const Guid &own) {
    if (!object) return E_POINTER;
    // An object with no interface of its own passes IID_NULL as `own`; the isNull test keeps a
    // request for IID_NULL from matching it.
    if (iid == IID_IUnknown || iid == IID_IDispatch || (!own.isNull() && iid == own)) {
        *object = self;
        self->AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

} // namespace

// ErrorRecord ---------------------------------------------------------------------------------

ComPtr<ErrorRecord> ErrorRecord::create() { return ComPtr<ErrorRecord>::adopt(new ErrorRecord); }

// The record is made on a thread's first call, so an error on one thread does not show on another.
// The thread's ComPtr keeps it alive until the thread ends; the returned reference adds no count.
ErrorRecord &ErrorRecord::current() {
    thread_local ComPtr<ErrorRecord> record = create();
    return *record;
}

// Overwrites all three fields, so nothing of an earlier error remains. Unlike the free function
// raise in this namespace, it leaves the thread's setErrorInfo slot alone.
void ErrorRecord::raise(std::int32_t number, std::string source, std::string description) {
    number_ = number;
    source_ = std::move(source);
    description_ = std::move(description);
}

void ErrorRecord::clear() { raise(0, {}, {}); }

HRESULT ErrorRecord::QueryInterface(const Guid &iid, void **object) {
    return queryDispatch(this, iid, object, IID_IErrorRecord);
}

std::uint32_t ErrorRecord::AddRef() { return ++references_; }

std::uint32_t ErrorRecord::Release() {
    // Kept in a local because references_ cannot be read once the object is deleted.
    const std::uint32_t left = --references_;
    if (left == 0) delete this;
    return left;
}

// Zero says there is no type information, which agrees with GetTypeInfo's E_NOTIMPL and leaves
// callers to find members by name.
HRESULT ErrorRecord::GetTypeInfoCount(std::uint32_t *count) {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
}

HRESULT ErrorRecord::GetTypeInfo(std::uint32_t, std::uint32_t, IUnknown **info) {
    if (info) *info = nullptr;
    return E_NOTIMPL;
}

HRESULT ErrorRecord::GetIDsOfNames(const Guid &, const char *const *names, std::uint32_t count, std::uint32_t,
                                   DispId *ids) {
    return idsOfNames(ErrorRecordNames, std::size(ErrorRecordNames), names, count, ids);
}

HRESULT ErrorRecord::Invoke(DispId member, const Guid &, std::uint32_t, std::uint16_t flags, DispParams *params,
                            Variant *result, ExceptionInfo *, std::uint32_t *argumentError) {
    const std::size_t given = params ? params->arguments.size() : 0;
    // Arguments stand in call order: for Raise, 0 is the number, 1 the source and 2 the
    // description. One left out, whether past the end or marked missing, comes back as nullptr.
    auto argument = [&](std::size_t i) -> const Variant * {
        return i < given && !params->arguments[i].isMissing() ? &params->arguments[i] : nullptr;
    };
    switch (member) {
    case DISPID_VALUE:
        // Assigning changes the number alone; source and description stay as they were. A missing
        // or non-numeric value is refused before number_ is touched.
        if (flags & DISPATCH_PROPERTYPUT) {
            const Variant *value = argument(0);
            const auto number = value ? numberOf(*value) : std::nullopt;
            if (!number) {
                if (argumentError) *argumentError = 0;
                return DISP_E_TYPEMISMATCH;
            }
            number_ = *number;
            return S_OK;
        }
        if (result) *result = Variant::int32(number_);
        return S_OK;
    case 1:
    case 2:
        if (!isGet(flags)) return DISP_E_MEMBERNOTFOUND;
        if (result) *result = Variant::string(member == 1 ? source_ : description_);
        return S_OK;
    case 3: {
        const Variant *number = argument(0);
        const auto value = number ? numberOf(*number) : std::nullopt;
        // No arguments at all is a wrong count; a first argument that is skipped or not numeric is
        // a type mismatch.
        if (!value) return given == 0 ? DISP_E_BADPARAMCOUNT : DISP_E_TYPEMISMATCH;
        const Variant *source = argument(1);
        const Variant *description = argument(2);
        raise(*value, source ? textOf(*source).value_or("") : "", description ? textOf(*description).value_or("") : "");
        return S_OK;
    }
    case 4: clear(); return S_OK;
    default: return DISP_E_MEMBERNOTFOUND;
    }
}

HRESULT ErrorRecord::get_Number(std::int32_t *value) {
    if (!value) return E_POINTER;
    *value = number_;
    return S_OK;
}

HRESULT ErrorRecord::get_Description(std::string *value) {
    if (!value) return E_POINTER;
    *value = description_;
    return S_OK;
}

HRESULT ErrorRecord::get_Source(std::string *value) {
    if (!value) return E_POINTER;
    *value = source_;
    return S_OK;
}

HRESULT ErrorRecord::Raise(std::int32_t number, const char *source, const char *description) {
    raise(number, source ? source : "", description ? description : "");
    return S_OK;
}

HRESULT ErrorRecord::Clear() {
    clear();
    return S_OK;
}

// ApplicationInfo -----------------------------------------------------------------------------

ComPtr<ApplicationInfo> ApplicationInfo::create(Facts facts) {
    return ComPtr<ApplicationInfo>::adopt(new ApplicationInfo(std::move(facts)));
}

HRESULT ApplicationInfo::QueryInterface(const Guid &iid, void **object) {
    return queryDispatch(this, iid, object, IID_NULL);
}

std::uint32_t ApplicationInfo::AddRef() { return ++references_; }

std::uint32_t ApplicationInfo::Release() {
    const std::uint32_t left = --references_;
    if (left == 0) delete this;
    return left;
}

HRESULT ApplicationInfo::GetTypeInfoCount(std::uint32_t *count) {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
}

HRESULT ApplicationInfo::GetTypeInfo(std::uint32_t, std::uint32_t, IUnknown **info) {
    if (info) *info = nullptr;
    return E_NOTIMPL;
}

HRESULT ApplicationInfo::GetIDsOfNames(const Guid &, const char *const *names, std::uint32_t count, std::uint32_t,
                                       DispId *ids) {
    return idsOfNames(ApplicationNames, std::size(ApplicationNames), names, count, ids);
}

HRESULT ApplicationInfo::Invoke(DispId member, const Guid &, std::uint32_t, std::uint16_t flags, DispParams *,
                                Variant *result, ExceptionInfo *, std::uint32_t *) {
    if (!isGet(flags)) return DISP_E_MEMBERNOTFOUND;
    Variant value;
    switch (member) {
    case 1: value = Variant::string(facts_.exeName); break;
    case 2: value = Variant::int32(facts_.major); break;
    case 3: value = Variant::int32(facts_.minor); break;
    case 4: value = Variant::int32(facts_.revision); break;
    case 5: value = Variant::string(facts_.title); break;
    case 6: value = Variant::string(facts_.path); break;
    default: return DISP_E_MEMBERNOTFOUND;
    }
    // A caller may pass no result. An unknown member has already returned, leaving the caller's
    // result untouched.
    if (result) *result = std::move(value);
    return S_OK;
}

} // namespace qm::com
