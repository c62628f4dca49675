/*
 * Checks what reaches the disk when saves fail, when the hive can't be used and when several
 * writers share one folder. Each test builds a RegistryLocation in its own temporary folder,
 * changes hives through Registry, and then judges the result from the raw files, from the messages
 * given to the problem handler, or from a second Registry that has to read the file again. The
 * save failures come from a byte limit held statically in HiveFile, so it applies to every save in
 * the process until it is set back to -1. The race test forks real processes, since only those
 * show that the locking works across process borders.
 */
#include "RegistryTestSupport.h"

#include "qm/registry/HiveFile.h"
#include "qm/registry/RegFiles.h"
#include "qm/registry/Registry.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>
#include <string>
#include <vector>

namespace qm::registry {
namespace {

using test::readBytes;
using test::TempFolder;

// Sorted because directory iteration has no fixed order, which lets a test compare the whole list
// with a literal one.
std::vector<std::string> filesIn(const std::filesystem::path &folder) {
    std::vector<std::string> names;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::filesystem::path> corruptCopies(const std::filesystem::path &hive) {
    // The dots of the hive name are escaped first, so "HKEY_CURRENT_USER.reg" becomes
    // "HKEY_CURRENT_USER\.reg" and matches itself alone. After ".corrupt-" come eight digits, a
    // dash and six digits, then an optional "-" and number that tells apart copies made in the
    // same second.
    const std::regex pattern(std::regex_replace(hive.filename().string(), std::regex("\\."), "\\.") +
                             "\\.corrupt-[0-9]{8}-[0-9]{6}(-[0-9]+)?");
    std::vector<std::filesystem::path> found;
    for (const auto &entry : std::filesystem::directory_iterator(hive.parent_path()))
        if (std::regex_match(entry.path().filename().string(), pattern)) found.push_back(entry.path());
    return found;
}

// The letter between the numbers keeps names unique: process 1 with index 11 gives "p1v11",
// process 11 with index 1 gives "p11v1".
std::string raceValueName(int process, int index) {
    std::string name = "p";
    name += std::to_string(process);
    name += 'v';
    name += std::to_string(index);
    return name;
}

// Lifts the byte limit when the scope ends, also after an early return or an exception. Without it
// the limit would make saves in later tests of the same process fail.
struct SaveFailureOff {
    ~SaveFailureOff() { HiveFile::failSavesAfterBytesForTesting(-1); }
};

TEST(HivePersistence, SaveInterruptedAtAnyByteKeepsThePreviousHive) {
    const TempFolder folder;
    const RegistryLocation location = test::locationIn(folder.path());
    Registry registry(location);
    std::vector<std::string> problems;
    registry.setProblemHandler([&](const std::string &message) { problems.push_back(message); });
    ASSERT_TRUE(registry.setValue(Root::CurrentUser, "Software\\Keep", "Old", Value::string("previous")));
    const auto before = readBytes(location.userHive);

    // Builds in memory the hive that the save below would write, by parsing the current bytes,
    // adding "New" and exporting again. Only its size is needed, as the upper bound of the loop.
    Key next = std::move(parseExportFile(before, "HKEY_CURRENT_USER").value());
    next.find("Software\\Keep")->setValue("New", Value::string("next"));
    const std::size_t newSize = writeExportFile(next, "HKEY_CURRENT_USER").size();

    const SaveFailureOff off;
    // The bound is inclusive: the last round lets all newSize bytes through and the save must
    // still fail. For a hive of 300 bytes that makes 301 rounds, from 0 to 300.
    for (std::size_t bytes = 0; bytes <= newSize; ++bytes) {
        SCOPED_TRACE("failing after " + std::to_string(bytes) + " bytes");
        HiveFile::failSavesAfterBytesForTesting(static_cast<long>(bytes));
        EXPECT_FALSE(registry.setValue(Root::CurrentUser, "Software\\Keep", "New", Value::string("next")));
        EXPECT_EQ(readBytes(location.userHive), before);
        // A save that fails while its process lives on removes its own temporary at once; the lock
        // file stays.
        EXPECT_EQ(filesIn(folder.path()),
                  (std::vector<std::string>{"HKEY_CURRENT_USER.reg", "HKEY_CURRENT_USER.reg.lock"}));
        // The same registry is asked, so a refused write must not linger in its memory either.
        EXPECT_FALSE(registry.value(Root::CurrentUser, "Software\\Keep", "New"));
    }
    // One message for each round, hence newSize + 1.
    EXPECT_EQ(problems.size(), newSize + 1);
    EXPECT_EQ(problems.front().rfind(location.userHive.string() + ": could not be saved: ", 0), 0u) << problems.front();

    // Lifted here by hand because the last setValue must succeed, while the guard acts only at the
    // end of the test.
    HiveFile::failSavesAfterBytesForTesting(-1);
    const Registry reread(location);
    EXPECT_EQ(reread.value(Root::CurrentUser, "Software\\Keep", "Old"), Value::string("previous"));
    EXPECT_TRUE(registry.setValue(Root::CurrentUser, "Software\\Keep", "New", Value::string("next")));
}

TEST(HivePersistence, CorruptHiveIsMovedAsideReportedAndReplacedByAnEmptyOne) {
    const TempFolder folder;
    const RegistryLocation location = test::locationIn(folder.path());
    const std::string corrupt = "Windows Registry Editor Version 5.00\r\n"
                                "\r\n"
                                "[HKEY_CURRENT_USER\\Software\\Before]\r\n"
                                "\"Kept\"=\"1\"\r\n"
                                "\r\n"
                                "[HKEY_CURRENT_USER\\Software\\Broken]\r\n"
                                "\"Half\"=hex:01,zz\r\n";
    test::writeBytes(location.userHive, corrupt);

    Registry registry(location);
    std::vector<std::string> problems;
    registry.setProblemHandler([&](const std::string &message) { problems.push_back(message); });
    // This key comes before the bad line and would parse, but nothing from a corrupt hive is used.
    EXPECT_FALSE(registry.keyExists(Root::CurrentUser, "Software\\Before"));
    EXPECT_EQ(registry.subkeys(Root::CurrentUser, ""), std::vector<std::string>{});
    // Two queries have run by now and there is still one message: once moved aside, the file isn't
    // reported again.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].rfind(location.userHive.string() + " line 7: bad hex byte \"zz\"; moved aside to ", 0), 0u)
        << problems[0];

    auto copies = corruptCopies(location.userHive);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_NE(problems[0].find(copies[0].string()), std::string::npos);
    EXPECT_EQ(readBytes(copies[0]), test::bytesOf(corrupt));
    // Moving the file aside doesn't put an empty hive in its place; the file returns with the next
    // write.
    EXPECT_FALSE(std::filesystem::exists(location.userHive));

    EXPECT_TRUE(registry.setValue(Root::CurrentUser, "Software\\After", "V", Value::dword(1)));
    EXPECT_EQ(registry.subkeys(Root::CurrentUser, "Software"), std::vector<std::string>{"After"});

    // A second bad file within the same second must not replace the first copy.
    test::writeBytes(location.userHive, corrupt);
    // The same registry has to notice that the file changed under it. It drops "After", which it
    // had just saved, because the new content is corrupt.
    EXPECT_FALSE(registry.keyExists(Root::CurrentUser, "Software\\After"));
    copies = corruptCopies(location.userHive);
    ASSERT_EQ(copies.size(), 2u);
    for (const auto &copy : copies) EXPECT_EQ(readBytes(copy), test::bytesOf(corrupt)) << copy;
    EXPECT_EQ(problems.size(), 2u);
}

// A named pipe where the hive should be is refused at once, never waited on, and never replaced:
// the registry works on an empty hive and says why.
TEST(HivePersistence, ANamedPipeAsTheHiveIsRefusedWithoutWaiting) {
    const TempFolder folder;
    const RegistryLocation location = test::locationIn(folder.path());
    // No registry has written here yet, and mkfifo doesn't create missing parent folders.
    std::filesystem::create_directories(location.userHive.parent_path());
    ASSERT_EQ(::mkfifo(location.userHive.c_str(), 0600), 0);
    alarm(20); // a read that waits on the pipe ends the test, not the suite's time
    Registry registry(location);
    std::vector<std::string> problems;
    registry.setProblemHandler([&](const std::string &message) { problems.push_back(message); });
    EXPECT_EQ(registry.subkeys(Root::CurrentUser, ""), std::vector<std::string>{});
    EXPECT_FALSE(registry.setValue(Root::CurrentUser, "Software\\After", "V", Value::dword(1)));
    // Cancels the pending signal, which would otherwise end the whole test program during a later
    // test.
    alarm(0);
    ASSERT_FALSE(problems.empty());
    EXPECT_NE(problems.front().find(location.userHive.string() + ": it is not a regular file"), std::string::npos)
        << problems.front();
    // The refused setValue must leave the pipe where it is, not rename a new hive over it.
    EXPECT_TRUE(std::filesystem::is_fifo(location.userHive));
}

TEST(HivePersistence, TwoRegistriesOverOneFolderKeepEachOthersValues) {
    const TempFolder folder;
    const RegistryLocation location = test::locationIn(folder.path());
    // Both are opened before anything is written, so each one's view goes stale as soon as the
    // other saves.
    Registry first(location);
    Registry second(location);
    ASSERT_TRUE(first.setValue(Root::CurrentUser, "Software\\Shared", "First", Value::dword(1)));
    EXPECT_EQ(second.value(Root::CurrentUser, "Software\\Shared", "First"),
              Value::dword(1)); // sees the change on disk
    ASSERT_TRUE(second.setValue(Root::CurrentUser, "Software\\Shared", "Second", Value::dword(2)));
    // "Second" was saved by the other registry since this one last wrote. Saving from an old copy
    // would drop it, so a write has to start from the hive on disk.
    ASSERT_TRUE(first.setValue(Root::CurrentUser, "Software\\Shared", "Third", Value::dword(3)));
    ASSERT_TRUE(second.setValue(Root::LocalMachine, "Software\\Shared", "Machine", Value::dword(4)));

    const Registry reread(location);
    for (const auto &[name, number] : {std::pair{"First", 1u}, std::pair{"Second", 2u}, std::pair{"Third", 3u}})
        EXPECT_EQ(reread.value(Root::CurrentUser, "Software\\Shared", name), Value::dword(number)) << name;
    EXPECT_EQ(reread.value(Root::LocalMachine, "Software\\Shared", "Machine"), Value::dword(4));
}

TEST(HivePersistence, ProcessesWritingAtOnceLoseNothing) {
    constexpr int kProcesses = 4;
    constexpr int kValuesEach = 25;
    const TempFolder folder;
    const RegistryLocation location = test::locationIn(folder.path());

    std::vector<pid_t> children;
    for (int process = 0; process < kProcesses; ++process) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Built after the fork, so no child shares a registry, or a lock taken through one,
            // with the parent or another child.
            Registry registry(location);
            bool ok = true;
            // The call stands to the left of "&& ok", so every value is still written after a
            // failure and the exit code reports whether any write failed.
            for (int i = 0; i < kValuesEach; ++i)
                ok = registry.setValue(Root::CurrentUser, "Software\\Race", raceValueName(process, i),
                                       Value::dword(static_cast<std::uint32_t>(i))) &&
                     ok;
            ::_exit(ok ? 0 : 1);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    // Opened after all children have ended. It must find 4 * 25 = 100 values, each equal to its
    // index; a missing one means that one process overwrote another's save.
    const Registry registry(location);
    for (int process = 0; process < kProcesses; ++process)
        for (int i = 0; i < kValuesEach; ++i) {
            const std::string name = raceValueName(process, i);
            EXPECT_EQ(registry.value(Root::CurrentUser, "Software\\Race", name),
                      Value::dword(static_cast<std::uint32_t>(i)))
                << name;
        }
}

} // namespace
} // namespace qm::registry
