#include "Registration.h"

#include "Regtools.h"

#include "qm/registry/Registry.h"

#include <cstdio>
#include <filesystem>

namespace qm::cli {
namespace {

namespace fs = std::filesystem;
using qm::registry::Registry;
using qm::registry::Root;
using qm::registry::Value;

constexpr const char *TypeLibKey = "Software\\Classes\\TypeLib\\";

std::string hexNumber(unsigned number) {
    char text[16];
    std::snprintf(text, sizeof text, "%x", number);
    return text;
}

bool writeDefault(Registry &registry, const std::string &key, const std::string &text) {
    return registry.createKey(Root::CurrentUser, key) && registry.setValue(Root::CurrentUser, key, "", Value::string(text));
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

bool writeRegistration(const TypeLibRegistration &registration) {
    Registry &registry = Registry::instance();
    if (!registry.isWritable(Root::CurrentUser)) return false;
    const std::string versionKey = registration.versionKey();
    if (registry.keyExists(Root::CurrentUser, versionKey) &&
        !ui::Regtools::instance().DeleteKey("HKEY_CURRENT_USER", versionKey))
        return false;
    return writeDefault(registry, versionKey, registration.name) &&
           writeDefault(registry, versionKey + "\\0\\" + registration.platform, registration.file) &&
           writeDefault(registry, versionKey + "\\FLAGS", std::to_string(registration.flags)) &&
           writeDefault(registry, versionKey + "\\HELPDIR", registration.helpDir);
}

RemovalResult removeRegistration(const TypeLibRegistration &registration) {
    Registry &registry = Registry::instance();
    if (!registry.keyExists(Root::CurrentUser, registration.versionKey())) return RemovalResult::NotRegistered;
    if (!ui::Regtools::instance().DeleteKey("HKEY_CURRENT_USER", registration.versionKey()))
        return RemovalResult::WriteFailed;
    const auto versionsLeft = registry.subkeys(Root::CurrentUser, registration.guidKey());
    if (versionsLeft && versionsLeft->empty() &&
        registry.deleteKey(Root::CurrentUser, registration.guidKey()) != Registry::DeleteResult::Deleted)
        return RemovalResult::WriteFailed;
    return RemovalResult::Removed;
}

} // namespace qm::cli
