// The exports of a self-registering in-process component server.

#include "ErrorTrace.h"

#include "qm/com/Com.h"

// Hands clients the one factory that creates ErrorTrace objects, and tells the host when the
// library may be unloaded. Registering and unregistering pass on the same description builder, so
// both work from identical identifiers and paths.
#define MORVIDA_EXPORT extern "C" __attribute__((visibility("default")))

namespace qm::morvida {
namespace {

using namespace qm::com;

ClassFactory &errorTraceFactory() {
    // Built on first use and shared by every caller, so the lock count read in DllCanUnloadNow
    // covers all clients.
    static ClassFactory factory(&ErrorTrace::create);
    return factory;
}

// The type library lives beside the library file, under this name.
constexpr const char *TypeLibFile = "morvida.tlb";

ServerRegistration serverRegistration() {
    // Its address lies inside this module, which ties the path lookup to this library rather than
    // the host program.
    static const char anchor = 0;
    ServerRegistration server;
    server.library = modulePath(&anchor);
    ClassRegistration cls;
    cls.clsid = CLSID_ErrorTrace;
    cls.name = "ErrorTrace";
    cls.progId = ProgId;
    cls.version = "1.0";
    server.classes.push_back(cls);
    server.interfaces.push_back({IID__ErrorTrace, "_ErrorTrace"});
    server.interfaces.push_back({IID__ErrorTraceEarlier, "_ErrorTrace"});
    TypeLibRegistration lib;
    lib.libid = LIBID_Morvida;
    lib.major = LibraryMajor;
    lib.minor = LibraryMinor;
    lib.helpString = "Morvida error trace";
    // A library at /opt/q/lib.so gives /opt/q/morvida.tlb.
    lib.file = server.library.parent_path() / TypeLibFile;
    server.typeLib = lib;
    return server;
}

} // namespace
} // namespace qm::morvida

using namespace qm::com;

MORVIDA_EXPORT HRESULT DllGetClassObject(const Guid &clsid, const Guid &iid, void **object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (clsid != qm::morvida::CLSID_ErrorTrace) return CLASS_E_CLASSNOTAVAILABLE;
    return qm::morvida::errorTraceFactory().QueryInterface(iid, object);
}

MORVIDA_EXPORT HRESULT DllCanUnloadNow() {
    // Either count alone keeps the code loaded: no objects but one lock still answers S_FALSE.
    const bool busy = qm::morvida::ErrorTrace::liveObjects() > 0 || qm::morvida::errorTraceFactory().locks() > 0;
    return busy ? S_FALSE : S_OK;
}

MORVIDA_EXPORT HRESULT DllRegisterServer() {
    return changeOwnRegistration(RegistrationChange::Register, qm::morvida::serverRegistration);
}

MORVIDA_EXPORT HRESULT DllUnregisterServer() {
    return changeOwnRegistration(RegistrationChange::Unregister, qm::morvida::serverRegistration);
}
