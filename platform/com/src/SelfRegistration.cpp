/*
 * Loads a component library and runs its own register or unregister entry, returning the entry's
 * HRESULT, with a message naming the file and the cause when something fails.
 */
#include "qm/com/SelfRegistration.h"

#include <dlfcn.h>

#include <cstdio>

namespace qm::com {

SelfRegistrationResult runRegisterEntry(const std::filesystem::path &library, bool unregister) {
    std::error_code error;
    // dlopen searches the system's library folders for a name without a slash; an absolute path
    // makes it open the file the caller meant.
    const std::filesystem::path path = std::filesystem::absolute(library, error);
    // Kept loaded: the registration it wrote names this file, and a later creation loads it again.
    void *handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char *why = dlerror();
        return {E_FAIL, "cannot load '" + path.string() + "': " + (why ? why : "unknown error")};
    }
    const char *name = unregister ? "DllUnregisterServer" : "DllRegisterServer";
    auto *entry = reinterpret_cast<DllRegisterServerFunction>(dlsym(handle, name));
    if (!entry) return {E_FAIL, "'" + path.string() + "' has no " + name};
    const HRESULT hr = entry();
    if (failed(hr)) {
        char code[16];
        std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
        return {hr, std::string(name) + " in '" + path.string() + "' failed with " + code};
    }
    return {hr, {}};
}

} // namespace qm::com
