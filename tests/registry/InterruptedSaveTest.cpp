// Writers killed in the middle of a save, hives cut short, and the new files a dead writer leaves
// behind: the hive on disk is always the one before or the one after a save, a cut one is kept
// aside and reported, and leftovers go at the next open.

#include "RegistryTestSupport.h"

#include "qm/registry/HiveFile.h"
#include "qm/registry/RegFiles.h"
#include "qm/registry/Registry.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <algorithm>
#include <csignal>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace qm::registry {
namespace {

using test::readBytes;
using test::TempFolder;

// Lists the names that start with the hive's whole file name plus ".new-":
// HKEY_CURRENT_USER.reg.new-Ab3xYz counts, HKEY_CURRENT_USER.reg.lock does not. The hive's folder
// must exist, or the directory iterator throws.
std::vector<std::string> temporariesBeside(const std::filesystem::path &hive) {
    std::vector<std::string> names;
    const std::string prefix = hive.filename().string() + ".new-";
    for (const auto &entry : std::filesystem::directory_iterator(hive.parent_path()))
        if (entry.path().filename().string().rfind(prefix, 0) == 0) names.push_back(entry.path().filename().string());
    return names;
}

// Runs `write` in a child process that is killed with SIGKILL when its save reaches `step`.
void killWriterAt(SaveStep step, const std::function<void()> &write) {
    // The child works on its own copy of memory, so the hook it installs never reaches the parent
    // and the signal ends the child alone.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // SIGKILL can't be caught, so no destructor or cleanup runs and the disk keeps exactly
        // what the save had done by this step.
        HiveFile::onSaveStepForTesting([step](SaveStep reached) {
            if (reached == step) ::raise(SIGKILL);
        });
        // Returning from here means the step was never reached. The child then exits normally and
        // the WIFSIGNALED check in the parent fails, so a hook that is no longer called can't pass
        // unnoticed.
        write();
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer was not killed in its save";
}

struct KillPoint {
    const char *name;
    SaveStep step;
    // True only for the kill after the rename. It decides whether "New" must be readable
    // afterwards and whether a temporary is still expected beside the hive.
    bool newHiveInPlace;
};

void PrintTo(const KillPoint &row, std::ostream *os) { *os << row.name; }

class KilledWriter : public testing::TestWithParam<KillPoint> {};

TEST_P(KilledWriter, LeavesTheHiveBeforeOrAfterAndNoNewFileAfterTheNextOpen) {
    const TempFolder folder;
    const RegistryLocation location = test::locationIn(folder.path());
    std::vector<std::string> problems;
    {
        Registry registry(location);
        ASSERT_TRUE(registry.setValue(Root::CurrentUser, "Software\\Keep", "Old", Value::string("previous")));
    }
    // Taken after the first registry is gone and before the fork, so these bytes are what a save
    // killed before its rename must leave.
    const auto before = readBytes(location.userHive);

    killWriterAt(GetParam().step, [&] {
        Registry registry(location);
        registry.setValue(Root::CurrentUser, "Software\\Keep", "New", Value::string("next"));
    });
    // Looked at before the hive is opened again, because that open is what removes the leftover.
    // Until the rename there is one temporary; the rename uses it up.
    if (GetParam().newHiveInPlace) EXPECT_TRUE(temporariesBeside(location.userHive).empty());
    else EXPECT_EQ(temporariesBeside(location.userHive).size(), 1u);

    Registry reopened(location);
    reopened.setProblemHandler([&](const std::string &message) { problems.push_back(message); });
    EXPECT_EQ(reopened.value(Root::CurrentUser, "Software\\Keep", "Old"), Value::string("previous"));
    const auto added = reopened.value(Root::CurrentUser, "Software\\Keep", "New");
    if (GetParam().newHiveInPlace) EXPECT_EQ(added, Value::string("next"));
    else EXPECT_EQ(readBytes(location.userHive), before);
    EXPECT_EQ(added.has_value(), GetParam().newHiveInPlace);
    EXPECT_TRUE(temporariesBeside(location.userHive).empty());
    // The message is built only when the expectation fails, so front() is never called on an empty
    // vector.
    EXPECT_TRUE(problems.empty()) << problems.front();
}

INSTANTIATE_TEST_SUITE_P(HivePersistence, KilledWriter,
                         testing::Values(KillPoint{"new file created", SaveStep::TemporaryCreated, false},
                                         KillPoint{"half of it written", SaveStep::HalfWritten, false},
                                         KillPoint{"all of it written", SaveStep::Written, false},
                                         KillPoint{"flushed and closed", SaveStep::Flushed, false},
                                         KillPoint{"renamed into place", SaveStep::Renamed, true}),
                         test::RowName{});

TEST(HivePersistence, ANewFileIsKeptWhileItsWriterHoldsTheLock) {
    const TempFolder folder;
    const RegistryLocation location = test::locationIn(folder.path());
    {
        Registry registry(location);
        ASSERT_TRUE(registry.setValue(Root::CurrentUser, "Software\\K", "V", Value::dword(1)));
    }
    // Six characters follow ".new-", the form taken for a writer's temporary; the seven of
    // "notours" must protect the other file even once the lock is free.
    const std::filesystem::path inFlight = location.userHive.string() + ".new-Ab3xYz";
    const std::filesystem::path notOurs = location.userHive.string() + ".new-notours"; // not six letters
    test::writeBytes(inFlight, "half a hive");
    test::writeBytes(notOurs, "kept");

    // Opened without O_CREAT, so this relies on the save above having left its lock file behind.
    const int lock = ::open((location.userHive.string() + ".lock").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(lock, 0);
    // flock locks belong to the open file, not to the process, so a Registry that opens the lock
    // file itself meets this one as it would another process's.
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    {
        const Registry whileWriting(location);
        // The read must succeed while the exclusive lock is held; a reader that waited for it
        // would hang the test here.
        EXPECT_EQ(whileWriting.value(Root::CurrentUser, "Software\\K", "V"), Value::dword(1));
        EXPECT_TRUE(std::filesystem::exists(inFlight));
    }
    ::close(lock);

    const Registry afterwards(location);
    EXPECT_EQ(afterwards.value(Root::CurrentUser, "Software\\K", "V"), Value::dword(1));
    EXPECT_FALSE(std::filesystem::exists(inFlight));
    EXPECT_TRUE(std::filesystem::exists(notOurs));
}

TEST(HivePersistence, HiveCutAtALineIsMovedAsideAndReported) {
    const TempFolder folder;
    const RegistryLocation location = test::locationIn(folder.path());
    {
        Registry registry(location);
        for (const char *name : {"A", "B", "C", "D", "E"})
            ASSERT_TRUE(registry.setValue(Root::CurrentUser, std::string("Software\\") + name, "V", Value::dword(1)));
    }
    // Cut after the section of key C, at a line break, as a copy that stopped would leave it.
    const auto whole = readBytes(location.userHive);
    // The text starts with a two-byte mark that stands only at the start of a file, so the search
    // skips it with begin() + 2.
    const auto text = test::utf16leWithMark(u"[HKEY_CURRENT_USER\\Software\\D]");
    const auto at = std::search(whole.begin(), whole.end(), text.begin() + 2, text.end());
    ASSERT_NE(at, whole.end());
    // Keeps the sections of A, B and C whole and drops D, E and the closing line, so only the
    // missing end shows that something was lost.
    const std::vector<std::uint8_t> cut(whole.begin(), at);
    test::writeBytes(location.userHive, std::string(cut.begin(), cut.end()));

    Registry registry(location);
    std::vector<std::string> problems;
    registry.setProblemHandler([&](const std::string &message) { problems.push_back(message); });
    // Key A is intact in the cut file, yet it must not be found: a hive without its end is
    // rejected as a whole.
    EXPECT_FALSE(registry.keyExists(Root::CurrentUser, "Software\\A"));
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(
        problems[0].find("the file ends without its last line \"; End of hive\": it was cut short; moved aside to "),
        std::string::npos)
        << problems[0];
    EXPECT_FALSE(std::filesystem::exists(location.userHive));
    // The name of the copy isn't checked here, so every file in the folder is compared by content
    // until one equals the cut bytes.
    bool keptAside = false;
    for (const auto &entry : std::filesystem::directory_iterator(folder.path()))
        keptAside = keptAside || readBytes(entry.path()) == cut;
    EXPECT_TRUE(keptAside);
}

} // namespace
} // namespace qm::registry
