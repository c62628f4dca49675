// Replacing a file atomically: the name holds the old content or the whole new one, whatever
// fails (a full file, a read-only file, a folder or a device as the target, a writer killed
// half-way), and no temporary is left behind.

#include "qm/AtomicFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A missing or unreadable file gives the same empty string as an empty one, because inserting from
// a stream that did not open only sets a fail bit. Comparing with non-empty text therefore also
// proves that the file is there.
std::string readFile(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The stream is a temporary that closes at the end of the statement, so the bytes are in the file
// when the function returns. Earlier content is truncated, and a failed write is not reported
// here.
void writePlain(const fs::path &path, const std::string &bytes) { std::ofstream(path, std::ios::binary) << bytes; }

class AtomicFileTest : public ::testing::Test {
protected:
    // Each test gets a folder of its own, so names() lists nothing but what that test made. A
    // failed assertion here keeps the test body from running.
    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "quillmark-atomic-XXXXXX";
        // mkdtemp writes the final name over the X characters in place, which is why the pattern
        // is a mutable string and is read back afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    // The error_code overloads keep a failed clean-up from throwing. The owner's rights go back on
    // the folder first, since entries can only be removed from a folder that is writable and
    // searchable.
    void TearDown() override {
        std::error_code ec;
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(folder, ec);
    }
    // Every name in the folder, so that a leftover temporary shows.
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        for (const auto &entry : fs::directory_iterator(folder)) found.push_back(entry.path().filename().string());
        // A directory iterator gives names in no particular order; sorting lets tests compare them
        // with a literal list.
        std::sort(found.begin(), found.end());
        return found;
    }
    fs::path folder;
};

TEST_F(AtomicFileTest, ReplacesTheContentWholeAndKeepsThePermissions) {
    const fs::path target = folder / "out.txt";
    // 39 bytes against the 3 of "new": writing over the old file without truncating it would leave
    // a visible tail.
    writePlain(target, "old content that is longer than the new");
    // Mode 0640. The group's read bit is the telling one: a replacement created for its owner
    // alone would show 0600.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const auto written = qm::writeFileAtomically(target, "new");
    ASSERT_TRUE(written) << written.error().message;
    EXPECT_EQ(readFile(target), "new");
    EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(names(), std::vector<std::string>{"out.txt"});
}

TEST_F(AtomicFileTest, ASymbolicLinkIsFollowedAndKept) {
    writePlain(folder / "real.txt", "old");
    // The link's target is relative, so it resolves against the link's own folder and not the
    // working directory of the tests.
    fs::create_symlink("real.txt", folder / "link.txt");
    ASSERT_TRUE(qm::writeFileAtomically(folder / "link.txt", "new"));
    // Renaming a temporary onto the link's own name would turn it into a regular file and leave
    // real.txt with "old"; the link has to be resolved first.
    EXPECT_TRUE(fs::is_symlink(folder / "link.txt"));
    EXPECT_EQ(readFile(folder / "real.txt"), "new");
}

// The rows exist before any test has its folder, so each carries a function that builds the target
// later. It is a plain function pointer, so the lambdas cannot capture. The `what` text becomes
// part of the test's name and is kept to letters and underscores.
struct RefusedTarget {
    const char *what;
    fs::path (*make)(const fs::path &folder); // makes the target, returns its path
    std::string reason;
};

// WithParamInterface adds the parameter without a second ::testing::Test base, which TestWithParam
// would bring in beside the one AtomicFileTest has.
class AtomicFileRefuses : public AtomicFileTest, public ::testing::WithParamInterface<RefusedTarget> {};

// The target keeps what it held and the folder gains nothing.
TEST_P(AtomicFileRefuses, LeavingTheTargetAsItWas) {
    const fs::path target = GetParam().make(folder);
    // True only for the read-only row: the others are a folder, a device and two paths with no
    // file behind them, so they have no content to compare.
    const bool wasFile = fs::is_regular_file(target);
    const std::string before = wasFile ? readFile(target) : std::string();
    // Listed after make() has run, so what the row itself created, such as "outdir", counts as
    // there before.
    const std::vector<std::string> listed = names();

    const auto written = qm::writeFileAtomically(target, "new content");
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().message, GetParam().reason);
    if (wasFile) {
        EXPECT_EQ(readFile(target), before);
    }
    EXPECT_EQ(names(), listed);
}

// The first three reasons are worded for the target's kind; the last two are the system's own
// texts for ENOENT and ENOTDIR.
INSTANTIATE_TEST_SUITE_P(
    Targets, AtomicFileRefuses,
    ::testing::Values(
        RefusedTarget{"a_folder",
                      [](const fs::path &folder) {
                          fs::create_directory(folder / "outdir");
                          return folder / "outdir";
                      },
                      "it is a folder"},
        RefusedTarget{"a_device", [](const fs::path &) { return fs::path("/dev/null"); }, "it is not a regular file"},
        RefusedTarget{"a_read_only_file",
                      [](const fs::path &folder) {
                          writePlain(folder / "kept.txt", "old");
                          // Renaming over a file needs write permission on its folder, not on the
                          // file, so the missing write bit has to be looked at explicitly for this
                          // refusal.
                          fs::permissions(folder / "kept.txt", fs::perms::owner_read);
                          return folder / "kept.txt";
                      },
                      "the file is read-only"},
        RefusedTarget{"a_missing_folder", [](const fs::path &folder) { return folder / "missing" / "out.txt"; },
                      "No such file or directory"},
        RefusedTarget{"a_file_as_folder",
                      [](const fs::path &folder) {
                          writePlain(folder / "plain", "x");
                          // A path leading through a regular file gives ENOTDIR, where a missing
                          // folder gives ENOENT.
                          return folder / "plain" / "out.txt";
                      },
                      "Not a directory"}),
    [](const auto &row) { return std::string(row.param.what); });

// Runs `body` in a child process and returns its exit status (-1 when a signal ended it).
template <class Body>
int inChild(Body body) {
    const pid_t pid = fork();
    // _exit ends the child without running exit handlers or flushing the stdio buffers it
    // inherited, and keeps it from going on with the parent's remaining tests. Only the low eight
    // bits of the result reach the parent.
    if (pid == 0) _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(AtomicFileTest, AFullFileSystemKeepsTheEarlierFileAndSaysWhy) {
    // A size limit on the writer stands for a full disk: writes past it fail with EFBIG.
    const fs::path target = folder / "out.pdf";
    writePlain(target, "earlier good output");
    const fs::path reasonFile = folder / "reason";
    // The limit is set in a child because it would otherwise hold for the rest of the test run.
    const int status = inChild([&] {
        // SIGXFSZ ends a process by default; ignored, it lets write() return the error instead.
        std::signal(SIGXFSZ, SIG_IGN);
        // Of the 100000 bytes at most 8192 fit, so the failure comes with part of the content
        // already written.
        const rlimit limit{8192, 8192};
        setrlimit(RLIMIT_FSIZE, &limit);
        const auto written = qm::writeFileAtomically(target, std::string(100000, 'x'));
        // The exit status can carry only a number, so the message travels in a file. The limit
        // applies to each file by size, and 14 bytes of text are well within it.
        writePlain(reasonFile, written ? std::string() : written.error().message);
        return written ? 0 : 1;
    });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(readFile(reasonFile), "File too large");
    EXPECT_EQ(readFile(target), "earlier good output");
    EXPECT_EQ(names(), (std::vector<std::string>{"out.pdf", "reason"}));
}

TEST_F(AtomicFileTest, AFailureSeenByTheWriterDiscardsTheContent) {
    const fs::path target = folder / "out.html";
    writePlain(target, "old");
    qm::AtomicFile file(target);
    ASSERT_TRUE(file.open());
    ASSERT_TRUE(file.write("half of it"));
    // The caller reports a failure of its own here, after an open and a write that both succeeded.
    // From then on write() and commit() refuse, and error() still gives this first reason.
    file.fail("No space left on device");
    EXPECT_FALSE(file.write(" and more"));
    EXPECT_FALSE(file.commit());
    EXPECT_EQ(file.error(), "No space left on device");
    EXPECT_EQ(readFile(target), "old");
    // The AtomicFile is still alive at this point, so the temporary went without help from its
    // destructor.
    EXPECT_EQ(names(), std::vector<std::string>{"out.html"});
}

TEST_F(AtomicFileTest, AKilledWritersTemporaryIsRemovedByTheNextWriter) {
    const fs::path target = folder / "out.rtf";
    writePlain(target, "old");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        qm::AtomicFile file(target);
        // The byte is sent only once the temporary exists and has content, so the parent cannot
        // kill the writer too early.
        if (file.open() && file.write(std::string(4096, 'x'))) (void)!::write(ready[1], "!", 1);
        // Keeps the writer alive with its file open; SIGKILL then ends it with no chance to run a
        // handler or destructor.
        pause();
        _exit(0);
    }
    char mark = 0;
    ASSERT_EQ(read(ready[0], &mark, 1), 1);
    kill(pid, SIGKILL);
    // kill() only sends the signal. Waiting makes sure that the writer is gone before the next one
    // looks at its temporary.
    waitpid(pid, nullptr, 0);
    close(ready[0]);
    close(ready[1]);

    EXPECT_EQ(readFile(target), "old");
    ASSERT_EQ(names().size(), 2U); // the dead writer's temporary
    ASSERT_TRUE(qm::writeFileAtomically(target, "new"));
    EXPECT_EQ(readFile(target), "new");
    EXPECT_EQ(names(), std::vector<std::string>{"out.rtf"});
}

// The counterpart of the killed writer: both writers are alive, so the second must leave the first
// one's temporary alone. Each commit replaces the target, and the last one wins: "second" is there
// for a moment, then "first".
TEST_F(AtomicFileTest, ALiveWritersTemporaryStays) {
    const fs::path target = folder / "out.txt";
    qm::AtomicFile first(target);
    ASSERT_TRUE(first.open());
    ASSERT_TRUE(first.write("first"));
    qm::AtomicFile second(target);
    ASSERT_TRUE(second.open());
    ASSERT_TRUE(second.write("second"));
    ASSERT_TRUE(second.commit());
    EXPECT_TRUE(fs::exists(first.temporaryPath()));
    ASSERT_TRUE(first.commit());
    EXPECT_EQ(readFile(target), "first");
    EXPECT_EQ(names(), std::vector<std::string>{"out.txt"});
}

TEST_F(AtomicFileTest, AnAbandonedFileLeavesNothing) {
    const fs::path target = folder / "out.txt";
    {
        qm::AtomicFile file(target);
        ASSERT_TRUE(file.open());
        ASSERT_TRUE(file.write("never committed"));
    }
    EXPECT_TRUE(names().empty());
}

// A writer that names its temporaries with an infix finds exactly those, beside the file a link
// names, where open() puts them; look-alike names stay unlisted.
// Hundreds of files written at once (the pages of a paged export) are all removed by a
// termination signal, however many there are.
TEST_F(AtomicFileTest, ATerminationSignalRemovesEveryOpenTemporary) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        // Called in the child so that the signal handling of the test program itself stays
        // unchanged.
        qm::removeTemporariesOnTermination();
        // All the files stay open together until the signal, and the unique_ptr keeps each object
        // at its address while the vector grows.
        std::vector<std::unique_ptr<qm::AtomicFile>> pages;
        for (int page = 1; page <= 700; ++page) {
            auto &file =
                pages.emplace_back(std::make_unique<qm::AtomicFile>(folder / ("doc" + std::to_string(page) + ".html")));
            if (!file->open() || !file->write("page")) _exit(1);
        }
        (void)!::write(ready[1], "!", 1);
        pause();
        _exit(0);
    }
    char mark = 0;
    ASSERT_EQ(read(ready[0], &mark, 1), 1);
    close(ready[0]);
    close(ready[1]);
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    // The writer must still die of SIGTERM after the clean-up; an ordinary exit would hide from
    // its parent that it was terminated.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    EXPECT_TRUE(names().empty()) << names().size() << " files left";
}

// In a shared folder (mode 1777), a link another user made is not followed, as the kernel would
// not follow it: it could point at any file of ours. Our own link there is followed.
TEST_F(AtomicFileTest, AnotherUsersLinkInASharedFolderIsNotFollowed) {
    const fs::path shared = folder / "shared";
    fs::create_directory(shared);
    fs::permissions(shared, fs::perms::all | fs::perms::sticky_bit);
    const fs::path notes = folder / "notes.txt";
    writePlain(notes, "my notes");
    fs::create_symlink(notes, shared / "report.txt");
    fs::create_symlink(notes, shared / "mine.txt");
    constexpr uid_t Stranger = 54321;
    // lchown changes the link itself, where chown would follow it to notes.txt. Giving a file away
    // needs privileges, so an ordinary user's run skips the test.
    if (::lchown((shared / "report.txt").c_str(), Stranger, Stranger) != 0)
        GTEST_SKIP() << "this user cannot give a link to another user";

    const auto refused = qm::writeFileAtomically(shared / "report.txt", "overwritten");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "it is a symbolic link that another user made in a shared folder");
    EXPECT_EQ(readFile(notes), "my notes");

    // Same folder and same linked file; only the link's owner differs from the refused case.
    ASSERT_TRUE(qm::writeFileAtomically(shared / "mine.txt", "replaced through my own link"));
    EXPECT_EQ(readFile(notes), "replaced through my own link");
}

TEST_F(AtomicFileTest, TemporariesNamedWithAnInfixAreFoundBesideTheLinkedFile) {
    writePlain(folder / "real.reg", "old");
    fs::create_symlink("real.reg", folder / "link.reg");
    const fs::path madeByMkstemp = folder / "real.reg.new-Ab3xYz";
    writePlain(madeByMkstemp, "left by a writer");
    // Each name breaks one part of the pattern: five characters after the infix, seven, a dot
    // among the six, another base name, another infix.
    for (const char *lookAlike : {"real.reg.new-Ab3xY", "real.reg.new-Ab3xYz7", "real.reg.new-Ab3.Yz",
                                  "other.reg.new-Ab3xYz", "real.reg.old-Ab3xYz"})
        writePlain(folder / lookAlike, "not one");

    qm::AtomicFile file(folder / "link.reg", ".new-");
    ASSERT_TRUE(file.open());
    EXPECT_EQ(file.temporaryPath().parent_path(), folder);
    std::vector<fs::path> found = qm::temporariesBeside(folder / "link.reg", ".new-");
    // The open file's suffix is not known in advance, so both lists are sorted before they are
    // compared.
    std::sort(found.begin(), found.end());
    std::vector<fs::path> expected{madeByMkstemp, file.temporaryPath()};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);

    ASSERT_TRUE(file.write("new"));
    ASSERT_TRUE(file.commit());
    EXPECT_TRUE(fs::is_symlink(folder / "link.reg"));
    EXPECT_EQ(readFile(folder / "real.reg"), "new");
    // The commit renamed the writer's own temporary away. The stray one is still listed, so
    // neither open() nor commit() removed it.
    EXPECT_EQ(qm::temporariesBeside(folder / "link.reg", ".new-"), std::vector<fs::path>{madeByMkstemp});
}

// A termination signal removes the temporary at whatever moment it comes: while the file is
// written, discarded or committed. The writer goes round those steps until the signal ends it;
// the moment differs from one round to the next, so many rounds reach each step.
TEST_F(AtomicFileTest, ATerminationSignalAtAnyMomentLeavesNoTemporary) {
    const fs::path target = folder / "out.txt";
    // The fixed seed gives the same series of delays in each run.
    std::minstd_rand delays{12345};
    for (int round = 0; round < 500; ++round) {
        SCOPED_TRACE(round);
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            qm::removeTemporariesOnTermination();
            (void)!::write(ready[1], "!", 1);
            for (int i = 0;; ++i) {
                qm::AtomicFile file(target);
                if (!file.open()) _exit(1);
                // Even passes discard and odd ones commit, so the signal can land in either path.
                if (i % 2 == 0) file.discard();
                else if (!file.write("whole") || !file.commit()) _exit(1);
            }
        }
        char mark = 0;
        ASSERT_EQ(read(ready[0], &mark, 1), 1);
        close(ready[0]);
        close(ready[1]);
        // Waits 0 to 1999 microseconds after the ready byte, while the writer is going round its
        // loop.
        std::this_thread::sleep_for(std::chrono::microseconds(delays() % 2000));
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << "the writer failed on its own";
        const std::vector<std::string> left = names();
        // The folder is not emptied between rounds, so out.txt may come from an earlier one. The
        // message reads back() only when the check fails, and an empty list passes it.
        ASSERT_TRUE(left.empty() || left == std::vector<std::string>{"out.txt"}) << left.back();
        if (!left.empty()) {
            EXPECT_EQ(readFile(target), "whole");
        }
    }
}

} // namespace
