/*
 * Checks how Windows paths are mapped to real files in a Wine prefix, and how the prefix and the
 * Windows folder are found from the environment. The path tests build a small prefix on disk,
 * resolve one path in it and compare the result with the canonical location, so links and letter
 * case must both have been followed. The environment test walks through its cases in order, each
 * step building on the variables and links that the steps before it left.
 */
#include "RegistryTestSupport.h"

#include "qm/registry/WinePrefix.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace qm::registry {
namespace {

using test::RowName;
using test::TempFolder;

// A prefix laid out as Wine makes one: dosdevices/c: links to ../drive_c, d: to a folder of
// its own; folders in mixed case.
class FakePrefix {
public:
    FakePrefix() {
        std::filesystem::create_directories(folder / "drive_c" / "Windows" / "System32");
        std::filesystem::create_directories(folder / "elsewhere" / "Lib");
        std::filesystem::create_directories(folder / "dosdevices");
        // The targets are relative to the folder that holds the link, so ../drive_c leads from
        // dosdevices back to the prefix's own drive_c wherever the temporary folder lies.
        std::filesystem::create_directory_symlink("../drive_c", folder / "dosdevices" / "c:");
        std::filesystem::create_directory_symlink("../elsewhere", folder / "dosdevices" / "d:");
        test::writeBytes(folder / "drive_c" / "Windows" / "System32" / "StdOle2.TLB", "tlb");
        test::writeBytes(folder / "elsewhere" / "Lib" / "x.tlb", "tlb");
        test::writeBytes(folder / "system.reg", "WINE REGISTRY Version 2\n");
    }
    std::filesystem::path path() const { return folder.path(); }
    // Only the prefix folder is made canonical, as the temporary folder may itself be reached
    // through a link; `relative` is appended as given and so must already have the spelling on
    // disk.
    std::filesystem::path real(const std::filesystem::path &relative) const {
        return std::filesystem::canonical(folder.path()) / relative;
    }

private:
    TempFolder folder;
};

struct WindowsPath {
    const char *name;
    const char *windowsPath;
    // Three outcomes in one field: nullopt when nothing is to be found, a leading "=" for text
    // that comes back untouched, and otherwise a path that goes through real().
    std::optional<std::string> resolved; // under the prefix; "=" + text for a path given back as it is
};

void PrintTo(const WindowsPath &row, std::ostream *os) { *os << row.name; }

class ResolveWindowsPath : public testing::TestWithParam<WindowsPath> {};

TEST_P(ResolveWindowsPath, ThroughTheDosDevicesWithoutRegardToCase) {
    const FakePrefix prefix;
    const auto resolved = resolveWindowsPath(prefix.path(), GetParam().windowsPath);
    if (!GetParam().resolved) {
        EXPECT_EQ(resolved, std::nullopt);
    } else if (GetParam().resolved->front() == '=') {
        EXPECT_EQ(resolved, std::filesystem::path(GetParam().resolved->substr(1)));
    } else {
        EXPECT_EQ(resolved, prefix.real(*GetParam().resolved));
    }
}

// In the dot components row, the first .. leaves windows for the top of the drive and the second
// stays there, so the path still ends in drive_c. The last two rows have no drive letter and come
// back as they are, whereas a drive path with no file or no device gives nullopt.
INSTANTIATE_TEST_SUITE_P(
    WinePrefix, ResolveWindowsPath,
    testing::Values(
        WindowsPath{"exact case", "C:\\Windows\\System32\\StdOle2.TLB", "drive_c/Windows/System32/StdOle2.TLB"},
        WindowsPath{"other case", "c:\\WINDOWS\\system32\\stdole2.tlb", "drive_c/Windows/System32/StdOle2.TLB"},
        WindowsPath{"forward slashes and doubled separators", "C:/windows//system32/stdole2.tlb",
                    "drive_c/Windows/System32/StdOle2.TLB"},
        WindowsPath{"dot components", "C:\\windows\\.\\..\\..\\Windows\\system32\\stdole2.tlb",
                    "drive_c/Windows/System32/StdOle2.TLB"},
        WindowsPath{"a folder", "C:\\WINDOWS\\", "drive_c/Windows"},
        WindowsPath{"another drive", "d:\\lib\\X.TLB", "elsewhere/Lib/x.tlb"},
        WindowsPath{"missing file", "C:\\windows\\system32\\missing.tlb", std::nullopt},
        WindowsPath{"drive without a device", "Q:\\windows", std::nullopt},
        WindowsPath{"network path", "\\\\server\\share\\x.tlb", std::nullopt},
        WindowsPath{"relative path", "stdole2.tlb", "=stdole2.tlb"},
        WindowsPath{"variables are not expanded", "%SystemRoot%\\system32\\stdole2.tlb",
                    "=%SystemRoot%\\system32\\stdole2.tlb"}),
    RowName{});

// The folder on disk is windows and the path asks for Windows, so case is disregarded on this
// route too.
TEST(WinePrefix, WithoutDosDevicesDriveCIsDriveC) {
    const TempFolder prefix;
    std::filesystem::create_directories(prefix / "drive_c" / "windows");
    EXPECT_EQ(resolveWindowsPath(prefix.path(), "C:\\Windows"),
              std::filesystem::canonical(prefix.path()) / "drive_c" / "windows");
}

TEST(WinePrefix, WindowsFolderIsThePrefixsOrTheHomeFolder) {
    const FakePrefix prefix;
    const TempFolder home;
    const TempFolder empty;
    // HOME and WINEPREFIX belong to the whole process, so they are changed through this object
    // rather than directly.
    test::ScopedEnvironment environment;
    environment.set("HOME", home.path().string());

    environment.set("WINEPREFIX", prefix.path().string());
    EXPECT_EQ(findWinePrefix(), prefix.path());
    EXPECT_EQ(windowsFolder(), prefix.path() / "drive_c" / "windows");

    // $WINEPREFIX names the prefix alone: a folder without system.reg is no prefix, even with ~/.wine.
    std::filesystem::create_directory_symlink(prefix.path(), home / ".wine");
    environment.set("WINEPREFIX", empty.path().string());
    EXPECT_EQ(findWinePrefix(), std::nullopt);
    EXPECT_EQ(windowsFolder(), home.path());

    // With the variable unset, the search falls to .wine under HOME, which is a link by now; the
    // result is the link's own path, not its target.
    environment.set("WINEPREFIX", std::nullopt);
    EXPECT_EQ(findWinePrefix(), home / ".wine");
}

} // namespace
} // namespace qm::registry
