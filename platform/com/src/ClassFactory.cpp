/*
 * Hands out objects of a class through the factory's make_ function, and finds the file a piece of
 * loaded code came from.
 */
#include "qm/com/Com.h"

#include <dlfcn.h>

namespace qm::com {

HRESULT ClassFactory::QueryInterface(const Guid &iid, void **object) {
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
        *object = static_cast<IClassFactory *>(this);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

HRESULT ClassFactory::CreateInstance(IUnknown *outer, const Guid &iid, void **object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    return make_(iid, object);
}

HRESULT ClassFactory::LockServer(bool lock) {
    locks_ += lock ? 1 : -1;
    return S_OK;
}

// Asks the loader which file holds `address`. The loader's name may be relative or a link, so it
// is resolved; if that fails, the merely absolute path is returned. An unknown address gives an
// empty path.
std::filesystem::path modulePath(const void *address) {
    Dl_info info{};
    if (dladdr(address, &info) == 0 || !info.dli_fname) return {};
    std::error_code error;
    std::filesystem::path path = std::filesystem::canonical(info.dli_fname, error);
    return error ? std::filesystem::absolute(info.dli_fname, error) : path;
}

} // namespace qm::com
