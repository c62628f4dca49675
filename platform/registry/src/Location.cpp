/*
 * Works out where the two registry hives and the Wine prefix lie. An override folder takes both
 * hives; otherwise the machine hive has a fixed system path and the user hive goes under the
 * user's configuration folder.
 */
#include "qm/registry/Registry.h"
#include "qm/registry/WinePrefix.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace qm::registry {

namespace {

std::optional<std::filesystem::path> variable(const char *name) {
    const char *value = std::getenv(name);
    // Set but empty counts as unset, so the next fallback is tried.
    if (!value || !*value) return std::nullopt;
    return std::filesystem::path(value);
}

std::filesystem::path userConfigFolder() {
    // XDG asks to ignore a relative $XDG_CONFIG_HOME.
    if (auto config = variable("XDG_CONFIG_HOME"); config && config->is_absolute()) return *config;
    if (auto home = variable("HOME")) return *home / ".config";
    // getpwuid gives null when the user has no entry.
    if (const passwd *entry = ::getpwuid(::getuid()); entry && entry->pw_dir)
        return std::filesystem::path(entry->pw_dir) / ".config";
    // Last resort: relative to the working directory.
    return ".config";
}

} // namespace

RegistryLocation RegistryLocation::fromEnvironment() {
    RegistryLocation location;
    if (auto folder = variable("QUILLMARK_REGISTRY_DIR")) {
        location.machineHive = *folder / "HKEY_LOCAL_MACHINE.reg";
        location.userHive = *folder / "HKEY_CURRENT_USER.reg";
    } else {
        location.machineHive = "/var/lib/quillmark/HKEY_LOCAL_MACHINE.reg";
        location.userHive = userConfigFolder() / "quillmark" / "HKEY_CURRENT_USER.reg";
    }
    location.winePrefix = findWinePrefix();
    return location;
}

} // namespace qm::registry
