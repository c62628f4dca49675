#include "Registration.h"

#include "qm/registry/Registry.h"

#include <cstdio>
#include <filesystem>
#include <memory>

namespace qm::cli {
namespace {

namespace fs = std::filesystem;
using qm::registry::Key;
using qm::registry::Registry;
using qm::registry::Root;
using qm::registry::Value;

constexpr const char *TypeLibKey = "Software\\Classes\\TypeLib\\";

std::string hexNumber(unsigned number) {
    char text[16];
    std::snprintf(text, sizeof text, "%x", number);
    return text;
}

// The version key of a registration with everything below it, as it is put in place.
std::unique_ptr<Key> versionTree(const TypeLibRegistration &registration) {
    auto version = std::make_unique<Key>(registration.version);
    version->setValue("", Value::string(registration.name));
    version->create("0\\" + registration.platform).setValue("", Value::string(registration.file));
    version->create("FLAGS").setValue("", Value::string(std::to_string(registration.flags)));
    version->create("HELPDIR").setValue("", Value::string(registration.helpDir));
    return version;
}

} // namespace

std::string TypeLibRegistration::guidKey() const { return TypeLibKey + guid; }
std::string TypeLibRegistration::versionKey() const { return guidKey() + "\\" + version; }

TypeLibRegistration registrationOf(const qm::typelib::TypeLibraryInfo &library, const std::string &file) {
    TypeLibRegistration registration;
    registration.guid = library.LibraryGuid();
    registration.version = hexNumber(static_cast<std::uint16_t>(library.VersionMajor())) + "." +
                           hexNumber(static_cast<std::uint16_t>(library.VersionMinor()));
    const std::string description = library.DescriptionText();
    registration.name = description.empty() ? library.Name() : description;
    registration.platform = library.TargetSystem() == 3 ? "win64" : "win32";
    const fs::path absolute = fs::absolute(file).lexically_normal();
    registration.file = absolute.string();
    registration.flags = library.model().flags;
    // Help file names in libraries are mostly bare names (or Windows paths, which name no folder
    // of ours): only an absolute path of ours gives a folder of its own.
    const fs::path helpFile = library.HelpFilePath();
    registration.helpDir = helpFile.is_absolute() && helpFile.has_parent_path() ? helpFile.parent_path().string()
                                                                                : absolute.parent_path().string();
    return registration;
}

// Each is one change of the hive in one save: a registration killed at any moment leaves the
// library registered as before or as after, never half of it.
bool writeRegistration(const TypeLibRegistration &registration) {
    return Registry::instance().update(Root::CurrentUser, [registration](Key &user) {
        user.create(registration.guidKey()).setSubkey(versionTree(registration));
        return true;
    });
}

RemovalResult removeRegistration(const TypeLibRegistration &registration) {
    Registry &registry = Registry::instance();
    auto result = std::make_shared<RemovalResult>(RemovalResult::WriteFailed);
    const bool saved = registry.update(Root::CurrentUser, [registration, result](Key &user) {
        Key *guid = user.find(registration.guidKey());
        if (!guid || !guid->removeSubkey(registration.version)) {
            *result = RemovalResult::NotRegistered;
            return false;
        }
        *result = RemovalResult::Removed;
        if (guid->subkeys().empty()) user.find(TypeLibKey)->removeSubkey(registration.guid);
        return true;
    });
    if (saved) return RemovalResult::Removed;
    if (*result == RemovalResult::NotRegistered) return RemovalResult::NotRegistered;
    // Not written: a hive that cannot be written still tells whether there was anything to remove.
    return registry.keyExists(Root::CurrentUser, registration.versionKey()) ? RemovalResult::WriteFailed
                                                                            : RemovalResult::NotRegistered;
}

} // namespace qm::cli
