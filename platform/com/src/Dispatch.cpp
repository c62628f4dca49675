/*
 * Lets C++ code use an automation object by member name, and gives such objects a table search for
 * their GetIDsOfNames. Reads, writes and calls all pass through invoke, which resolves the name
 * anew each time, calls the object and turns failures into a thrown Failure.
 */
#include "qm/com/Com.h"

#include <string_view>

namespace qm::com {
namespace {

// Folds only A to Z, so the result does not depend on the locale; other bytes must match exactly.
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

DispId idOf(IDispatch *object, const char *name) {
    if (!object) throw Failure(91, std::string("Object variable not set (reading '") + name + "')");
    DispId id = DISPID_UNKNOWN;
    const char *names[] = {name};
    const HRESULT hr = object->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
    if (failed(hr)) throw Failure(438, std::string("Object doesn't support property or method '") + name + "'");
    return id;
}

Variant invoke(IDispatch *object, const char *name, std::uint16_t flags, DispParams params) {
    const DispId id = idOf(object, name);
    Variant result;
    ExceptionInfo exception;
    std::uint32_t argumentError = 0;
    const HRESULT hr = object->Invoke(id, IID_NULL, 0, flags, &params, &result, &exception, &argumentError);
    // The object's own error arrives in `exception`, so it is thrown from there; other failures go
    // to check(), which looks in the thread's error slot.
    if (hr == DISP_E_EXCEPTION) throw Failure(exception.number, exception.description, exception.source);
    check(hr, std::string("'") + name + "'");
    return result;
}

} // namespace

Variant getProperty(IDispatch *object, const char *name) { return invoke(object, name, DISPATCH_PROPERTYGET, {}); }

void putProperty(IDispatch *object, const char *name, Variant value) {
    DispParams params;
    params.arguments.push_back(std::move(value));
    // Automation requires the new value of a property put to be passed as the named argument
    // DISPID_PROPERTYPUT.
    params.namedArguments.push_back(DISPID_PROPERTYPUT);
    invoke(object, name, DISPATCH_PROPERTYPUT, std::move(params));
}

Variant callMethod(IDispatch *object, const char *name, std::vector<Variant> arguments) {
    DispParams params;
    params.arguments = std::move(arguments);
    return invoke(object, name, DISPATCH_METHOD, std::move(params));
}

HRESULT idsOfNames(const DispatchName *table, std::size_t size, const char *const *names, std::uint32_t count,
                   DispId *ids) {
    if (!names || !ids || count == 0) return E_INVALIDARG;
    // Every slot gets a defined value before the search, even when the name is not found.
    for (std::uint32_t i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
    if (!names[0]) return DISP_E_UNKNOWNNAME;
    for (std::size_t i = 0; i < size; ++i) {
        if (equalsIgnoringAsciiCase(table[i].name, names[0])) {
            ids[0] = table[i].id;
            // Further names would be argument names, which the table does not hold. Asking for
            // "Raise" and "Number" fills in 3 and DISPID_UNKNOWN and reports DISP_E_UNKNOWNNAME.
            return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
        }
    }
    return DISP_E_UNKNOWNNAME;
}

} // namespace qm::com
