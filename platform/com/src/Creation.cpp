/*
 * Creates objects by class identifier. The first creation of a class on a thread looks up its
 * library in the registry, loads it and asks it for a factory; later ones go straight to the
 * factory kept in the thread's map. Failures return an HRESULT and leave a description in the
 * thread's error slot, where check() can pick it up.
 */
#include "qm/com/Com.h"

#include "qm/registry/Registry.h"

#include <dlfcn.h>

#include <cstdio>
#include <unordered_map>

namespace qm::com {
namespace {

using registry::Registry;
using registry::Root;

// Per thread, as apartment-threaded factories belong to the thread that obtained them. Kept for
// the life of the thread, so that creating a per-call object needs neither the registry nor the
// loader.
thread_local std::unordered_map<Guid, ComPtr<IClassFactory>, GuidHash> factories;

std::string hex(HRESULT hr) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
    return text;
}

std::optional<std::string> registeredText(Registry &registry, const std::string &key) {
    const auto value = registry.value(Root::ClassesRoot, key, "");
    return value ? value->text() : std::nullopt;
}

class ClassName {
public:
    ClassName(const Guid &clsid, std::string_view displayName, Registry &registry) {
        text_ = "Class " + clsid.toString();
        std::string name(displayName);
        // Without a display name from the caller, the registered ProgID makes the message
        // readable; with neither, the identifier stands alone.
        if (name.empty()) name = registeredText(registry, "CLSID\\" + clsid.toString() + "\\ProgID").value_or("");
        if (!name.empty()) text_ += " (" + name + ")";
    }
    const std::string &text() const { return text_; }

private:
    std::string text_;
};

// Fills the error slot and hands back the same code, so a caller can report and return in one
// statement.
HRESULT fail(HRESULT hr, std::string description) {
    setErrorInfo({errorNumberFromHresult(hr), "qm_com", std::move(description)});
    return hr;
}

HRESULT loadFactory(const Guid &clsid, std::string_view displayName, Registry &registry,
                    ComPtr<IClassFactory> &factory) {
    const ClassName name(clsid, displayName, registry);
    const auto library = registeredText(registry, "CLSID\\" + clsid.toString() + "\\InprocServer32");
    if (!library || library->empty()) return fail(REGDB_E_CLASSNOTREG, name.text() + " is not registered");

    // Loaded for good: objects of the library may outlive any one creation.
    void *handle = dlopen(library->c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror is read first, since its text lasts only until a later loader call.
        const char *why = dlerror();
        std::error_code error;
        // A file that exists but does not load, for instance because a library it needs is
        // missing, is told apart from a file that is not there.
        const HRESULT hr = std::filesystem::exists(*library, error) ? CO_E_ERRORINDLL : CO_E_DLLNOTFOUND;
        return fail(hr, name.text() + " cannot be created: cannot load '" + *library +
                            "': " + (why ? why : "unknown error"));
    }
    void *symbol = dlsym(handle, "DllGetClassObject");
    if (!symbol)
        return fail(CO_E_ERRORINDLL, name.text() + " cannot be created: '" + *library + "' has no DllGetClassObject");
    const auto getClassObject = reinterpret_cast<DllGetClassObjectFunction>(symbol);
    const HRESULT hr = getClassObject(clsid, IID_IClassFactory, factory.putVoid());
    // Success with a null factory is also a failure; storing it would make createInstance call
    // through null.
    if (failed(hr) || !factory)
        return fail(failed(hr) ? hr : E_UNEXPECTED,
                    name.text() + " cannot be created: '" + *library + "' does not serve it (" + hex(hr) + ")");
    return S_OK;
}

} // namespace

HRESULT createInstance(const Guid &clsid, const Guid &iid, void **object, std::string_view displayName,
                       Registry *registry) {
    if (!object) return E_POINTER;
    *object = nullptr;
    // The map is keyed by class alone: once a factory is held, the `registry` argument no longer
    // affects which library serves the class. Failed loads are not stored, so the next call tries
    // again.
    auto found = factories.find(clsid);
    if (found == factories.end()) {
        Registry &store = registry ? *registry : Registry::instance();
        ComPtr<IClassFactory> factory;
        if (const HRESULT hr = loadFactory(clsid, displayName, store, factory); failed(hr)) return hr;
        found = factories.emplace(clsid, std::move(factory)).first;
    }
    const HRESULT hr = found->second->CreateInstance(nullptr, iid, object);
    if (failed(hr)) {
        // A description already in the slot is preferred to the general one below. Taking it
        // empties the slot, so it is put back for the caller.
        if (std::optional<ExceptionInfo> info = takeErrorInfo()) {
            setErrorInfo(std::move(*info));
            return hr;
        }
        Registry &store = registry ? *registry : Registry::instance();
        return fail(hr, ClassName(clsid, displayName, store).text() + " cannot be created (" + hex(hr) + ")");
    }
    return hr;
}

// Affects the calling thread's map only. The libraries stay loaded, but the next creation reads
// the registry again.
void forgetClassFactories() { factories.clear(); }

} // namespace qm::com
