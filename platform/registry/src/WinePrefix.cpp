#include "qm/registry/WinePrefix.h"

#include "qm/AsciiCase.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>
#include <vector>

namespace qm::registry {

namespace {

std::filesystem::path homeFolder() {
    if (const char *home = std::getenv("HOME"); home && *home) return home;
    if (const passwd *entry = ::getpwuid(::getuid()); entry && entry->pw_dir) return entry->pw_dir;
    return "/";
}

// The entry of `folder` named `name` without regard to case; the exact name first, as a
// lookup by name is cheaper than reading the folder.
std::optional<std::filesystem::path> findEntry(const std::filesystem::path &folder, const std::string &name) {
    std::error_code error;
    if (std::filesystem::exists(folder / name, error)) return folder / name;
    const std::string wanted = lowerAscii(name);
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string candidate = it->path().filename().string();
        if (lowerAscii(candidate) == wanted) return folder / candidate;
    }
    return std::nullopt;
}

std::vector<std::string> windowsComponents(std::string_view path) {
    std::vector<std::string> components;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find_first_of("\\/", start);
        if (end == std::string_view::npos) end = path.size();
        if (end > start) components.emplace_back(path.substr(start, end - start));
        start = end + 1;
    }
    return components;
}

bool isDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

} // namespace

std::optional<std::filesystem::path> findWinePrefix() {
    // Wine itself uses $WINEPREFIX alone when it is set, so we do not fall back to ~/.wine then.
    const char *variable = std::getenv("WINEPREFIX");
    const std::filesystem::path prefix =
        variable && *variable ? std::filesystem::path(variable) : homeFolder() / ".wine";
    std::error_code error;
    if (!std::filesystem::is_regular_file(prefix / "system.reg", error)) return std::nullopt;
    return prefix;
}

std::optional<std::filesystem::path> resolveWindowsPath(const std::filesystem::path &prefix,
                                                        std::string_view windowsPath) {
    std::string_view path = windowsPath;
    // "\\?\C:\..." and "\??\C:\..." name the same file as "C:\...".
    if (path.substr(0, 4) == "\\\\?\\" || path.substr(0, 4) == "\\??\\") path.remove_prefix(4);
    if (path.size() >= 2 && (path[0] == '\\' || path[0] == '/') && (path[1] == '\\' || path[1] == '/'))
        return std::nullopt; // a network path: nothing of ours answers it
    if (path.size() < 2 || path[1] != ':' || !isDriveLetter(path[0])) return std::filesystem::path(windowsPath);

    const std::string drive = lowerAscii(std::string(path.substr(0, 2)));
    std::optional<std::filesystem::path> root = findEntry(prefix / "dosdevices", drive);
    // A prefix that was never started has no dosdevices yet; its C: drive is drive_c all the same.
    if (!root && drive == "c:") root = findEntry(prefix, "drive_c");
    if (!root) return std::nullopt;
    std::error_code error;
    const std::filesystem::path driveRoot = std::filesystem::canonical(*root, error);
    if (error) return std::nullopt;

    // As on Windows, ".." never climbs above the drive's root.
    std::vector<std::filesystem::path> trail{driveRoot};
    for (const std::string &component : windowsComponents(path.substr(2))) {
        if (component == ".") continue;
        if (component == "..") {
            if (trail.size() > 1) trail.pop_back();
            continue;
        }
        auto entry = findEntry(trail.back(), component);
        if (!entry) return std::nullopt;
        trail.push_back(std::move(*entry));
    }
    return trail.back();
}

std::filesystem::path windowsFolder() {
    if (const auto prefix = findWinePrefix()) return *prefix / "drive_c" / "windows";
    return homeFolder();
}

} // namespace qm::registry
