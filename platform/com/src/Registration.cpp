/*
 * Turns a ServerRegistration into keys below the classes root, takes them out again, and resolves
 * a programmatic identifier back to its class. Registering and unregistering build their paths
 * from the same key helpers, so removal looks where writing put things. Writes go through Writer,
 * which remembers a failure, and removals go through the recursive deleteTree.
 * changeOwnRegistration wraps either direction in one batch on the process's shared registry and
 * commits it after the keys are done.
 */
#include "qm/com/Com.h"

#include "qm/registry/Registry.h"

#include <cstdio>

namespace qm::com {
namespace {

using registry::Registry;
using registry::Root;
using registry::Value;

constexpr Root Classes = Root::ClassesRoot;

std::string clsidKey(const Guid &clsid) { return "CLSID\\" + clsid.toString(); }
std::string interfaceKey(const Guid &iid) { return "Interface\\" + iid.toString(); }
std::string typeLibKey(const Guid &libid) { return "TypeLib\\" + libid.toString(); }

// The registry writes type library versions in hexadecimal ("1.0", "2.a").
std::string versionText(std::uint16_t major, std::uint16_t minor) {
    // Two 16-bit numbers give at most "ffff.ffff", nine characters and the terminator, so 16 bytes
    // are enough. Major 1 with minor 10 becomes "1.a".
    char text[16];
    std::snprintf(text, sizeof text, "%x.%x", static_cast<unsigned>(major), static_cast<unsigned>(minor));
    return text;
}

// Collects the outcome of a run of writes, so that callers test ok() once at the end. One failure
// keeps it false for good. The registry is held by reference and must outlive the Writer.
class Writer {
public:
    explicit Writer(Registry &registry) : registry_(registry) {}

    void text(const std::string &key, const std::string &name, const std::string &value) {
        // The write stands left of && so that it is still attempted after an earlier one failed.
        ok_ = registry_.setValue(Classes, key, name, Value::string(value)) && ok_;
    }
    bool ok() const { return ok_; }

private:
    Registry &registry_;
    bool ok_ = true;
};

// Deletes a key with everything below it; the registry deletes only keys without subkeys.
bool deleteTree(Registry &registry, const std::string &key) {
    const auto children = registry.subkeys(Classes, key);
    // No list of subkeys means there is nothing to delete, which counts as success, so
    // unregistering twice is no error.
    if (!children) return true;
    bool ok = true;
    // The recursive call comes first in the condition: a child that cannot be deleted does not
    // keep its siblings from being tried.
    for (const std::string &child : *children) ok = deleteTree(registry, key + "\\" + child) && ok;
    const Registry::DeleteResult result = registry.deleteKey(Classes, key);
    return ok && (result == Registry::DeleteResult::Deleted || result == Registry::DeleteResult::NotFound);
}

void writeClass(Writer &out, const ServerRegistration &server, const ClassRegistration &cls) {
    const std::string key = clsidKey(cls.clsid);
    out.text(key, "", cls.name);
    out.text(key + "\\InprocServer32", "", server.library.string());
    out.text(key + "\\InprocServer32", "ThreadingModel", cls.threadingModel);
    // The link is written both ways: from the class to its programmatic identifier, and from that
    // to the class, which clsidFromProgId reads.
    if (!cls.progId.empty()) {
        out.text(key + "\\ProgID", "", cls.progId);
        out.text(cls.progId, "", cls.name);
        out.text(cls.progId + "\\CLSID", "", cls.clsid.toString());
    }
    if (server.typeLib) out.text(key + "\\TypeLib", "", server.typeLib->libid.toString());
    if (!cls.version.empty()) out.text(key + "\\VERSION", "", cls.version);
    if (cls.control) out.text(key + "\\Control", "", "");
    for (const auto &[subkey, value] : cls.extraKeys) out.text(key + "\\" + subkey, "", value);
}

void writeTypeLib(Writer &out, const TypeLibRegistration &lib) {
    const std::string key = typeLibKey(lib.libid) + "\\" + versionText(lib.major, lib.minor);
    out.text(key, "", lib.helpString);
    out.text(key + "\\0\\win32", "", lib.file.string());
    out.text(key + "\\FLAGS", "", std::to_string(lib.flags));
    out.text(key + "\\HELPDIR", "", lib.file.parent_path().string());
}

void writeInterface(Writer &out, const InterfaceRegistration &itf, const std::optional<TypeLibRegistration> &lib) {
    const std::string key = interfaceKey(itf.iid);
    out.text(key, "", itf.name);
    out.text(key + "\\ProxyStubClsid", "", CLSID_PSOAInterface.toString());
    out.text(key + "\\ProxyStubClsid32", "", CLSID_PSOAInterface.toString());
    if (lib) {
        out.text(key + "\\TypeLib", "", lib->libid.toString());
        out.text(key + "\\TypeLib", "Version", versionText(lib->major, lib->minor));
    }
}

} // namespace

HRESULT registerServer(Registry &registry, const ServerRegistration &server) {
    if (!registry.isWritable(Classes)) return SELFREG_E_CLASS;
    if (server.typeLib) {
        std::error_code error;
        // The overload with an error code answers false when the file cannot be examined, instead
        // of throwing.
        if (!std::filesystem::is_regular_file(server.typeLib->file, error)) return SELFREG_E_TYPELIB;
        Writer out(registry);
        writeTypeLib(out, *server.typeLib);
        if (!out.ok()) return SELFREG_E_TYPELIB;
    }
    // A second Writer keeps the result codes apart: from here on a failed write, of a class or an
    // interface, is SELFREG_E_CLASS.
    Writer out(registry);
    for (const ClassRegistration &cls : server.classes) writeClass(out, server, cls);
    for (const InterfaceRegistration &itf : server.interfaces) writeInterface(out, itf, server.typeLib);
    return out.ok() ? S_OK : SELFREG_E_CLASS;
}

HRESULT unregisterServer(Registry &registry, const ServerRegistration &server) {
    bool ok = true;
    for (const ClassRegistration &cls : server.classes) {
        ok = deleteTree(registry, clsidKey(cls.clsid)) && ok;
        // Without the test, a class that has no programmatic identifier would hand deleteTree an
        // empty path.
        if (!cls.progId.empty()) ok = deleteTree(registry, cls.progId) && ok;
    }
    for (const InterfaceRegistration &itf : server.interfaces) ok = deleteTree(registry, interfaceKey(itf.iid)) && ok;
    if (server.typeLib) {
        const std::string key = typeLibKey(server.typeLib->libid);
        ok = deleteTree(registry, key + "\\" + versionText(server.typeLib->major, server.typeLib->minor)) && ok;
        // Other versions of the library may still be registered; the library's key goes with the last.
        const auto left = registry.subkeys(Classes, key);
        // With 1.0 just removed and 2.a still present, `left` holds one entry and the library's
        // key stays.
        if (left && left->empty()) ok = deleteTree(registry, key) && ok;
    }
    return ok ? S_OK : SELFREG_E_CLASS;
}

HRESULT changeOwnRegistration(RegistrationChange change, const std::function<ServerRegistration()> &describe) {
    try {
        // Called inside the try, so that a failing description becomes a result code, and before
        // the batch is opened.
        const ServerRegistration server = describe();
        Registry &registry = Registry::instance();
        // One save of every key: a program killed at any moment leaves all of them or none.
        Registry::Batch batch(registry);
        const HRESULT result = change == RegistrationChange::Register ? registerServer(registry, server)
                                                                      : unregisterServer(registry, server);
        const bool saved = batch.commit();
        // A failed result is returned as it is, whether or not the commit worked; S_OK survives
        // only a successful commit and otherwise becomes SELFREG_E_CLASS.
        return saved || failed(result) ? result : SELFREG_E_CLASS;
    } catch (const std::exception &) {
        return SELFREG_E_CLASS;
    }
}

std::optional<Guid> clsidFromProgId(Registry &registry, std::string_view progId) {
    const auto value = registry.value(Classes, std::string(progId) + "\\CLSID", "");
    if (!value) return std::nullopt;
    const auto text = value->text();
    return text ? Guid::parse(*text) : std::nullopt;
}

} // namespace qm::com
