// quillmark-doc's catalogue, register and unregister, run as a user would, each run in a
// registry folder of its own (and a Wine prefix of its own where one is wanted).

#include "TempRegistry.h"
#include "catalogue/Catalogue.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// Starts the built program as a child process for each step, captures its exit status and both
// output streams, and compares them with the expected text. A CliWorld holds the temporary folder
// and the environment settings that the runs of one test share, so what one run registers the next
// can list or remove. Some tests then call shareRegistry, which points the registry of the test
// process at the same files, and look at keys or call the catalogue functions directly. Settings
// have to be changed before the run or the shareRegistry call that should see them.
extern char **environ;

namespace {

namespace fs = std::filesystem;
using qm::registry::Root;

const std::string Prototypes = QM_FIXTURE_DIR "/typelib/prototypes.tlb";
const std::string PrototypesGuid = "{7E570100-0000-4000-8000-000000000000}";
const std::string PrototypesName = "Quillmark prototypes: every declaration form in one library";

struct Outcome {
    int status = -1; // exit status, -1 when the program did not exit normally
    std::string out, err;
};

std::string readAll(const fs::path &path) {
    std::ostringstream text;
    // A missing or empty file inserts no characters, which only marks the string stream as failed,
    // so the result is then an empty string. Binary mode keeps the bytes as the program wrote
    // them.
    text << std::ifstream(path, std::ios::binary).rdbuf();
    return text.str();
}

// Runs the binary with an argv of its own (no shell reads any path) and the environment of the
// tests with `overrides`; its output goes to files in `scratch`.
Outcome runDoc(const std::vector<std::string> &args, const std::map<std::string, std::string> &overrides,
               const fs::path &scratch) {
    std::vector<std::string> words{QM_DOC_BINARY};
    words.insert(words.end(), args.begin(), args.end());
    // The pointers go straight into the strings of words, so words must be complete before this
    // loop: a later push_back could move the strings and leave argv dangling. The same holds for
    // settings and envp below.
    std::vector<char *> argv;
    for (std::string &word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    std::vector<std::string> settings;
    for (char **entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        // An inherited entry whose name is overridden is dropped, because with two entries of one
        // name it would be open which of them the program reads. For "HOME=/root" the text before
        // the first '=' is "HOME", which CliWorld overrides, so only the world's own HOME is
        // passed on.
        if (!overrides.count(text.substr(0, text.find('=')))) settings.push_back(text);
    }
    for (const auto &[name, value] : overrides) settings.push_back(name + "=" + value);
    std::vector<char *> envp;
    for (std::string &setting : settings) envp.push_back(setting.data());
    envp.push_back(nullptr);

    const fs::path outFile = scratch / "stdout", errFile = scratch / "stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Every run of a world writes to the same two files. O_TRUNC empties them first, so a short
    // output is not followed by the tail of a longer one from the run before.
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    // posix_spawn does not search PATH, so argv[0] has to be a usable path to the binary. It
    // returns an error number instead of setting errno, and 0 means that pid is valid.
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    Outcome outcome;
    int wait = 0;
    // The status stays -1 if the spawn or the wait fails or a signal ends the program, so a crash
    // can't be mistaken for an expected exit status. Waiting here also ensures that the output is
    // complete before the files are read.
    if (spawned == 0 && waitpid(pid, &wait, 0) == pid && WIFEXITED(wait)) outcome.status = WEXITSTATUS(wait);
    outcome.out = readAll(outFile);
    outcome.err = readAll(errFile);
    return outcome;
}

// A registry folder and an empty home of its own, with no Wine prefix unless one is made there.
class CliWorld {
public:
    CliWorld() {
        fs::create_directories(registryDir());
        fs::create_directories(home());
        // WINEPREFIX names a folder that is not created, and HOME is replaced too, so neither a
        // prefix set by the person running the tests nor the default one in their home adds rows
        // to the catalogue.
        overrides_ = {{"QUILLMARK_REGISTRY_DIR", registryDir().string()},
                      {"HOME", home().string()},
                      {"WINEPREFIX", (home() / "no-wine").string()}};
    }
    fs::path registryDir() const { return folder_.path() / "registry"; }
    fs::path home() const { return folder_.path() / "home"; }
    const fs::path &folder() const { return folder_.path(); }
    // Changes made through this reference reach later calls of run and shareRegistry; the
    // environment of the test process itself changes only in shareRegistry.
    std::map<std::string, std::string> &overrides() { return overrides_; }
    Outcome run(const std::vector<std::string> &args) const { return runDoc(args, overrides_, folder_.path()); }

    // The program-wide registry of this process on the same files the program uses.
    void shareRegistry() const {
        // The variables must be set before fromEnvironment is called below. Both they and the
        // registry instance are process-wide and outlast this object, so a test that uses
        // Registry::instance() calls this on its own world first.
        for (const auto &[name, value] : overrides_) setenv(name.c_str(), value.c_str(), 1);
        qm::registry::Registry::setInstance(
            std::make_unique<qm::registry::Registry>(qm::registry::RegistryLocation::fromEnvironment()));
    }

private:
    qm::testing::TempFolder folder_;
    std::map<std::string, std::string> overrides_;
};

// Both headings are printed even when there is nothing to list.
const std::string NoTables = "# TypeLibraryList\n# ControlList\n";

TEST(CatalogueCli, RegisterListsTheLibraryAndUnregisterRemovesIt) {
    CliWorld world;
    ASSERT_EQ(world.run({"catalogue"}).out, NoTables);

    for (int time = 1; time <= 2; ++time) { // the second registration replaces the first
        const Outcome registered = world.run({"register", Prototypes});
        ASSERT_EQ(registered.status, 0) << registered.err;
        const Outcome listed = world.run({"catalogue"});
        EXPECT_EQ(listed.status, 0) << listed.err;
        // The tab-separated fields are row number, identifier, version, name and file. An exact
        // match on the second pass shows that registering again leaves a single row numbered 1.
        EXPECT_EQ(listed.out, "# TypeLibraryList\n1\t" + PrototypesGuid + "\t1.2\t" + PrototypesName + "\t" +
                                  Prototypes + "\n# ControlList\n");
    }

    world.shareRegistry();
    const auto &registry = qm::registry::Registry::instance();
    const std::string versionKey = "Software\\Classes\\TypeLib\\" + PrototypesGuid + "\\1.2";
    EXPECT_EQ(registry.value(Root::CurrentUser, versionKey + "\\FLAGS", "")->text(), "0");
    EXPECT_EQ(registry.value(Root::CurrentUser, versionKey + "\\HELPDIR", "")->text(), QM_FIXTURE_DIR "/typelib");

    const Outcome removed = world.run({"unregister", Prototypes});
    EXPECT_EQ(removed.status, 0) << removed.err;
    EXPECT_EQ(world.run({"catalogue"}).out, NoTables);
    // The key of the whole library must be gone, not just its 1.2 subkey, since no other version
    // was registered. The instance was read before the child process removed the key, so this also
    // needs it to notice changes made by another process.
    EXPECT_FALSE(registry.keyExists(Root::CurrentUser, "Software\\Classes\\TypeLib\\" + PrototypesGuid));
}

TEST(CatalogueCli, UnregisterKeepsTheOtherVersions) {
    CliWorld world;
    world.shareRegistry();
    const std::string guidKey = "Software\\Classes\\TypeLib\\" + PrototypesGuid;
    // A bare 1.0 key with no name and no file is enough to stand for another registered version.
    ASSERT_TRUE(qm::registry::Registry::instance().createKey(Root::CurrentUser, guidKey + "\\1.0"));
    ASSERT_EQ(world.run({"register", Prototypes}).status, 0);
    ASSERT_EQ(world.run({"unregister", Prototypes}).status, 0);
    // Only version 1.0 is left. It has no name, so the identifier fills the name field as well,
    // and the file field after the last tab is empty.
    EXPECT_EQ(world.run({"catalogue"}).out,
              "# TypeLibraryList\n1\t" + PrototypesGuid + "\t1.0\t" + PrototypesGuid + "\t\n# ControlList\n");
}

struct RefusalCase {
    const char *name;
    std::vector<std::string> args;
    bool registryUnwritable;
    // The rows expect 1 for a wrong number of FILE arguments and 2 for a file that can't be read
    // or a registry that can't be written. Unregistering a library that isn't registered gives a
    // message but still ends with 0.
    int expectedStatus;
    std::string expectedInMessage;
};

class CatalogueCliRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(CatalogueCliRefusalTest, SaysWhy) {
    const RefusalCase &row = GetParam();
    CliWorld world;
    if (row.registryUnwritable) {
        // A regular file where a folder is needed makes writing fail even for root, which removing
        // write permission would not.
        std::ofstream(world.folder() / "a-file") << "not a folder\n";
        world.overrides()["QUILLMARK_REGISTRY_DIR"] = (world.folder() / "a-file").string();
    }
    const Outcome outcome = world.run(row.args);
    EXPECT_EQ(outcome.status, row.expectedStatus);
    EXPECT_NE(outcome.err.find(row.expectedInMessage), std::string::npos) << outcome.err;
    // Messages belong on stderr alone, so stdout stays empty in each row, including the one that
    // exits with 0.
    EXPECT_EQ(outcome.out, "");
}

const std::string Missing = "/nonexistent/missing.tlb";

INSTANTIATE_TEST_SUITE_P(
    CatalogueCli, CatalogueCliRefusalTest,
    ::testing::Values(
        RefusalCase{"register_unreadable_file", {"register", Missing}, false, 2, Missing},
        RefusalCase{"unregister_unreadable_file", {"unregister", Missing}, false, 2, Missing},
        RefusalCase{"register_without_file", {"register"}, false, 1, "exactly one FILE"},
        RefusalCase{"catalogue_with_file", {"catalogue", Prototypes}, false, 1, "takes no FILE"},
        RefusalCase{"registry_cannot_be_written", {"register", Prototypes}, true, 2, "cannot write"},
        RefusalCase{"unregister_of_unregistered_library", {"unregister", Prototypes}, false, 0, "not registered"}),
    qm::testing::RowName{});

// A Wine prefix as Wine leaves it: its machine registry file with a registration whose file is a
// Windows path, the library in drive_c, and drive C: as a link in dosdevices.
void makeWinePrefix(const fs::path &prefix) {
    fs::create_directories(prefix / "drive_c/windows/system32");
    fs::create_directories(prefix / "dosdevices");
    fs::copy_file(Prototypes, prefix / "drive_c/windows/system32/prototypes.tlb");
    // The relative target is resolved from dosdevices, so the link leads to the drive_c of this
    // same prefix wherever the temporary folder lies.
    fs::create_directory_symlink("../drive_c", prefix / "dosdevices/c:");
    // The raw string writes each double backslash unchanged, and in the registry file it stands
    // for a single one: the path is read back as C:\windows\system32\prototypes.tlb. The temporary
    // stream closes at the end of the statement, so the file is complete before anything reads it.
    std::ofstream(prefix / "system.reg") << R"(WINE REGISTRY Version 2
;; All keys relative to \\Machine

#arch=win32

[Software\\Classes\\TypeLib\\{7E570100-0000-4000-8000-000000000000}\\1.2] 1700000000
#time=1da1a2b3c4d5e6f
@="Quillmark prototypes: every declaration form in one library"

[Software\\Classes\\TypeLib\\{7E570100-0000-4000-8000-000000000000}\\1.2\\0\\win32] 1700000000
#time=1da1a2b3c4d5e6f
@="C:\\windows\\system32\\prototypes.tlb"

[Software\\Classes\\TypeLib\\{7E570100-0000-4000-8000-000000000000}\\1.2\\FLAGS] 1700000000
#time=1da1a2b3c4d5e6f
@="0"
)";
}

TEST(CatalogueCli, WinePrefixRegistrationsAreListedAndTheirFilesFound) {
    CliWorld world;
    const fs::path prefix = world.folder() / "wine";
    makeWinePrefix(prefix);
    world.overrides()["WINEPREFIX"] = prefix.string();

    const Outcome listed = world.run({"catalogue"});
    EXPECT_EQ(listed.status, 0) << listed.err;
    // The catalogue escapes backslashes as the declaration lines do.
    EXPECT_EQ(listed.out, "# TypeLibraryList\n1\t" + PrototypesGuid + "\t1.2\t" + PrototypesName +
                              "\tC:\\\\windows\\\\system32\\\\prototypes.tlb\n# ControlList\n");

    // WINEPREFIX is already set in the overrides here, so the catalogue functions in this process
    // see the same prefix as the program did.
    world.shareRegistry();
    const qm::ui::TextTable table = qm::ui::GetTypeLibraries();
    ASSERT_EQ(table.LastRow(), 1u);
    const std::string registered = table.Cell(1, qm::ui::typelibcolumn::File);
    EXPECT_EQ(registered, "C:\\windows\\system32\\prototypes.tlb");
    const fs::path resolved = qm::ui::resolveRegisteredPath(registered);
    std::error_code ec;
    // The resolved path may lead through the dosdevices link or directly through drive_c, so the
    // files are compared rather than the path texts. With ec a path that doesn't exist gives false
    // instead of an exception.
    EXPECT_TRUE(fs::equivalent(resolved, prefix / "drive_c/windows/system32/prototypes.tlb", ec)) << resolved;
}

TEST(CatalogueCli, AResourceSuffixStaysOnTheFileThePrefixResolves) {
    CliWorld world;
    const fs::path prefix = world.folder() / "wine";
    makeWinePrefix(prefix);
    world.overrides()["WINEPREFIX"] = prefix.string();
    world.shareRegistry();
    const fs::path file = prefix / "drive_c/windows/system32/prototypes.tlb";
    // The trailing \2 is set aside while the file is looked up and then put back. PROTOTYPES.TLB
    // must find prototypes.tlb, as Windows names ignore case, and the expected path is canonical,
    // with links resolved and the name spelled as on disk.
    EXPECT_EQ(qm::ui::resolveRegisteredPath("C:\\windows\\system32\\PROTOTYPES.TLB\\2"),
              fs::canonical(file).string() + "\\2");
    // Without a file by that name the registration stays as it is, suffix and all.
    EXPECT_EQ(qm::ui::resolveRegisteredPath("C:\\windows\\system32\\missing.dll\\2"),
              "C:\\windows\\system32\\missing.dll\\2");
}

} // namespace
