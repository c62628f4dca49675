#pragma once
// A Wine prefix on this machine: where its registry files are, and how the Windows paths its
// registrations hold ("C:\windows\system32\stdole2.tlb") name files of ours.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qm::registry {

// $WINEPREFIX, else ~/.wine, when the folder holds a system.reg.
std::optional<std::filesystem::path> findWinePrefix();

// A Windows path resolved through the prefix's dosdevices (drive letters, case-insensitively),
// each component found without regard to case as Wine does; nullopt when no file or folder
// answers. Paths that are not Windows paths (no drive letter) come back as they are.
std::optional<std::filesystem::path> resolveWindowsPath(const std::filesystem::path &prefix,
                                                        std::string_view windowsPath);

// "The Windows folder": the prefix's drive_c/windows when there is a prefix, else the home folder.
std::filesystem::path windowsFolder();

} // namespace qm::registry
