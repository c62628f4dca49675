// Where the programs find their data: an override, an install beside the program, the build tree.

#include "qm/DataFolder.h"

#include "EnvVar.h"
#include "RowName.h"
#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>

namespace qm {
namespace {

namespace fs = std::filesystem;
using tests::EnvVar;
using tests::TemporaryFolder;

// What the test puts on disk at a candidate path before the choice is made.
enum class Place { Missing, Folder, File };
enum class Chosen { Overridden, Installed, BuildTree };

// The override is only a flag, as its folder is never created; the other two places each get a
// state on disk.
struct ChoiceRow {
    std::string name;
    bool overridden;
    Place installed;
    Place buildTree;
    Chosen expected;
};

std::ostream &operator<<(std::ostream &out, const ChoiceRow &row) { return out << row.name; }

class DataFolderChoice : public ::testing::TestWithParam<ChoiceRow> {};

TEST_P(DataFolderChoice, TakesTheFirstPlaceThatHoldsTheData) {
    const ChoiceRow &row = GetParam();
    const TemporaryFolder folder;
    // Returns the path even when it creates nothing, so a missing place is still a named
    // candidate.
    auto make = [&](const char *name, Place place) {
        const fs::path path = folder.path() / name;
        if (place == Place::Folder) fs::create_directory(path);
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the choice looks at it.
        if (place == Place::File) std::ofstream(path) << "not a folder";
        return path;
    };
    DataFolderPlaces places;
    // Otherwise the field stays empty, which stands for no override.
    if (row.overridden) places.overridden = folder.path() / "override-that-need-not-exist";
    places.installed = make("installed", row.installed);
    places.buildTree = make("build", row.buildTree);
    const fs::path expected = row.expected == Chosen::Overridden  ? places.overridden
                              : row.expected == Chosen::Installed ? places.installed
                                                                  : places.buildTree;
    EXPECT_EQ(chooseDataFolder(places), expected);
}

// The last row shows the fallback: with neither folder present, the answer is the install path,
// not the build tree or an empty path.
INSTANTIATE_TEST_SUITE_P(
    Places, DataFolderChoice,
    ::testing::Values(
        ChoiceRow{"override wins over an install", true, Place::Folder, Place::Folder, Chosen::Overridden},
        ChoiceRow{"install wins over the build tree", false, Place::Folder, Place::Folder, Chosen::Installed},
        ChoiceRow{"build tree when not installed", false, Place::Missing, Place::Folder, Chosen::BuildTree},
        ChoiceRow{"a file is no data folder", false, Place::File, Place::Folder, Chosen::BuildTree},
        ChoiceRow{"nothing found names the install", false, Place::Missing, Place::Missing, Chosen::Installed}),
    tests::RowName());

TEST(DataFolder, OverrideComesFromTheEnvironment) {
    {
        // The inner scope ends this setting before the next one uses the same variable.
        const EnvVar data("QUILLMARK_DATA_DIR", "/elsewhere/data");
        EXPECT_EQ(dataFolder(), fs::path("/elsewhere/data"));
    }
    // A variable set to an empty string must count as no override, not as an empty path.
    const EnvVar empty("QUILLMARK_DATA_DIR", "");
    EXPECT_TRUE(dataFolderPlaces().overridden.empty());
}

// The build tree lays its data out as an install does, beside the programs it builds: this test
// program finds it the way an installed program finds its own, and every file the programs read
// is there.
TEST(DataFolder, BuildTreeHoldsTheInstalledLayout) {
    // An override would win over the install, so the variable is given null before the folder is
    // looked up.
    const EnvVar data("QUILLMARK_DATA_DIR", nullptr);
    // On Linux this link names the running executable, whatever the working directory.
    const fs::path program = fs::read_symlink("/proc/self/exe");
    const fs::path folder = dataFolder();
    EXPECT_EQ(folder, dataFolderPlaces().installed);
    // Going up two levels from each must meet: a program at /b/bin/t requires a data folder of the
    // form /b/x/y.
    EXPECT_EQ(folder.parent_path().parent_path(), program.parent_path().parent_path());
    // One file from each subfolder the programs read, so a folder that exists but was only partly
    // filled still fails.
    for (const char *file : {"typelib/stdole2.tlb", "fonts/quillmark-fonts.conf", "manual/index.html"})
        EXPECT_TRUE(fs::is_regular_file(folder / file)) << folder / file;
}

} // namespace
} // namespace qm
