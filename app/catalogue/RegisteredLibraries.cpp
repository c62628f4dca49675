/*
 * Builds a locator that turns an imported library's identifier, version and locale into a file
 * path by walking down its registry keys. Each level feeds the next: chooseVersion picks the
 * version key, chooseLocale picks a subkey of it, and the platform subkeys there give the file. A
 * level with no usable key ends the search with nullopt; the search does not go back to try
 * another version or locale.
 */
#include "catalogue/RegisteredLibraries.h"

#include "catalogue/Catalogue.h"
#include "catalogue/Regtools.h"
#include "qm/AsciiCase.h"

#include <cstdio>
#include <optional>

namespace qm::ui {
namespace {

struct Version {
    unsigned major = 0, minor = 0;
};

// Registry version keys are "major.minor" in hexadecimal.
std::optional<Version> parseVersion(const std::string &text) {
    Version v;
    char tail = 0;
    // The extra %c detects trailing text: "1.a" converts two fields and reads as 1 and 10, while
    // "2.0.1" converts three and "409" only one, so both are refused.
    if (std::sscanf(text.c_str(), "%x.%x%c", &v.major, &v.minor, &tail) != 2) return std::nullopt;
    return v;
}

// For a wanted 2.1, keys "2.0", "2.3" and "3.0" give "2.3"; with only "1.0" and "3.0" the result
// is "3.0". The key is returned as spelled, since it becomes part of a registry path.
std::optional<std::string> chooseVersion(const std::vector<std::string> &keys, const typelib::ImportedLibrary &wanted) {
    std::optional<std::string> sameMajor, newest;
    std::optional<Version> sameMajorVersion, newestVersion;
    for (std::size_t i = 1; i < keys.size(); ++i) {
        auto v = parseVersion(keys[i]);
        if (!v) continue;
        if (v->major == wanted.majorVersion && v->minor == wanted.minorVersion) return keys[i];
        if (v->major == wanted.majorVersion && (!sameMajorVersion || v->minor > sameMajorVersion->minor)) {
            sameMajor = keys[i];
            sameMajorVersion = v;
        }
        if (!newestVersion || v->major > newestVersion->major ||
            (v->major == newestVersion->major && v->minor > newestVersion->minor)) {
            newest = keys[i];
            newestVersion = v;
        }
    }
    return sameMajor ? sameMajor : newest;
}

std::optional<std::string> chooseLocale(const std::vector<std::string> &keys, std::uint32_t lcid) {
    char hex[16];
    // Locale keys are compared as lower-case hexadecimal without leading zeros, so 1033 looks for
    // "409".
    std::snprintf(hex, sizeof hex, "%x", lcid);
    std::optional<std::string> neutral, first;
    for (std::size_t i = 1; i < keys.size(); ++i) {
        if (parseVersion(keys[i])) continue;
        const std::string lower = lowerAscii(keys[i]);
        // These subkeys sit beside the locales under a version key but name no locale; without
        // this test one could be returned as the first.
        if (lower == "flags" || lower == "helpdir") continue;
        if (lower == hex) return keys[i];
        if (lower == "0") neutral = keys[i];
        if (!first) first = keys[i];
    }
    return neutral ? neutral : first;
}

} // namespace

typelib::LibraryLocator registeredLibraryLocator() {
    // The function captures nothing and reads the registry on every call, so it sees registrations
    // made after it was created.
    return [](const typelib::ImportedLibrary &wanted) -> std::optional<std::string> {
        if (wanted.guid.isNull()) return std::nullopt;
        const Regtools &registry = Regtools::instance();
        const std::string libraryKey = "TypeLib\\" + wanted.guid.toString();
        const auto version = chooseVersion(registry.EnumRegistryKeys(Root::ClassesRoot, libraryKey), wanted);
        if (!version) return std::nullopt;
        const std::string versionKey = libraryKey + "\\" + *version;
        const auto locale = chooseLocale(registry.EnumRegistryKeys(Root::ClassesRoot, versionKey), wanted.lcid);
        if (!locale) return std::nullopt;
        for (const char *platform : {"win32", "win64"}) {
            const std::string file =
                registry.GetDefaultValue(Root::ClassesRoot, versionKey + "\\" + *locale + "\\" + platform);
            if (!file.empty()) return resolveRegisteredPath(file);
        }
        return std::nullopt;
    };
}

} // namespace qm::ui
