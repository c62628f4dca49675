// quillmark-doc document when the output cannot or must not be written: a full disk, a read-only
// or unwritable file, a folder or device, an input of the run, an interrupted run. Every one exits
// 2 with the reason and leaves the earlier file whole; a library read with warnings exits 3 and
// lists them.

#include "CliSupport.h"
#include "FileSizeLimit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace qm::cli::testing;

const std::string Gallery = QM_SOURCE_DIR "/examples/gallery/gallery.tlb";
const std::string Stdole = QM_SOURCE_DIR "/data/typelib/stdole2.tlb";
// Some 230 pages: a PDF that takes long enough to write to be interrupted; a machine that writes
// it before the test can look is reported as a skip, not a pass.
const std::string Large = QM_SOURCE_DIR "/bench/data/bench125.tlb";

// Each test gets its own scratch folder, with the registry inside it. That is why names() leaves
// the entry "registry" out: it belongs to the setup, not to an export.
class ExportFailure : public ::testing::Test {
protected:
    void SetUp() override { setenv("QUILLMARK_REGISTRY_DIR", scratch.file("registry").c_str(), 1); }
    void TearDown() override { unsetenv("QUILLMARK_REGISTRY_DIR"); }
    // The names in the scratch folder, hidden ones too, so that a leftover temporary shows.
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        // directory_iterator skips "." and ".." but does return other dot files, which is how a
        // temporary such as .doc.pdf.part-… is seen. Subfolders are listed but not entered.
        for (const auto &entry : fs::directory_iterator(scratch.file("")))
            if (entry.path().filename() != "registry") found.push_back(entry.path().filename().string());
        // The iterator's order is unspecified; sorting lets two listings be compared with ==.
        std::sort(found.begin(), found.end());
        return found;
    }
    Scratch scratch;
};

struct FullDiskCase {
    const char *name;
    std::string written; // the file that holds the earlier export
};

class FullDisk : public ExportFailure, public ::testing::WithParamInterface<FullDiskCase> {};

TEST_P(FullDisk, KeepsTheEarlierExportAndSaysWhy) {
    writeFile(scratch.file(GetParam().written), "earlier export");
    Outcome run;
    {
        const qm::testing::FileSizeLimit full(8192);
        run = runDoc({"document", Gallery, "--format", GetParam().name, "-o", scratch.file("doc.out")});
    }
    EXPECT_EQ(run.status, 2) << run.err;
    // One line, in the command's name, with the reason: every format alike.
    EXPECT_EQ(run.err.rfind("quillmark-doc: Cannot write the ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(": File too large\n"), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_EQ(readFile(scratch.file(GetParam().written)), "earlier export");
    EXPECT_EQ(names(), std::vector<std::string>{GetParam().written});
}

// With -o doc.out the paged export writes doc1.out, so for that format the earlier export has to
// lie there to be at risk.
INSTANTIATE_TEST_SUITE_P(Formats, FullDisk,
                         ::testing::Values(FullDiskCase{"pdf", "doc.out"}, FullDiskCase{"rtf", "doc.out"},
                                           FullDiskCase{"html", "doc.out"}, FullDiskCase{"html-paged", "doc1.out"},
                                           FullDiskCase{"txt", "doc.out"}),
                         [](const auto &row) {
                             std::string name = row.param.name;
                             for (char &c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

// One output that must be turned down. `reason` is looked for as a part of the message, so the
// path around it is free to vary.
struct RefusedOutput {
    const char *name;
    const char *format;
    // A plain function pointer, so the lambdas in the table can't capture anything. It runs after
    // lib1.tlb has been written, which the hard link needs as an existing target.
    std::string (*make)(const Scratch &scratch); // prepares the scratch folder, returns -o
    std::string reason;
};

class RefusedOutputs : public ExportFailure, public ::testing::WithParamInterface<RefusedOutput> {};

// Refused before the run: the folder keeps exactly what it held, the input its bytes.
TEST_P(RefusedOutputs, BeforeTheRunWithTheReason) {
    const std::string library = scratch.file("lib1.tlb");
    // A copy is documented, so that a refusal that fails to happen overwrites the copy and not the
    // gallery in the source tree.
    writeFile(library, readFile(Gallery));
    const std::string output = GetParam().make(scratch);
    // Taken after make, so that the folder, link or file it created counts as held before the run.
    const std::vector<std::string> before = names();

    const Outcome run = runDoc({"document", library, "--format", GetParam().format, "-o", output});
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_NE(run.err.find(GetParam().reason), std::string::npos) << run.err;
    // The message ends in the one newline allowed, so a second line, such as the same reason
    // reported from another place, fails the test.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err; // said once
    EXPECT_EQ(readFile(library), readFile(Gallery));
    EXPECT_EQ(names(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, RefusedOutputs,
    ::testing::Values(
        RefusedOutput{"the_input_itself", "txt", [](const Scratch &s) { return s.file("lib1.tlb"); },
                      "it would overwrite"},
        RefusedOutput{"the_input_by_another_path", "pdf",
                      [](const Scratch &s) { return s.file("registry/../lib1.tlb"); }, "it would overwrite"},
        RefusedOutput{"a_link_to_the_input", "rtf",
                      [](const Scratch &s) {
                          fs::create_symlink(s.file("lib1.tlb"), s.file("link.rtf"));
                          return s.file("link.rtf");
                      },
                      "it would overwrite"},
        RefusedOutput{"a_hard_link_to_the_input", "html",
                      [](const Scratch &s) {
                          fs::create_hard_link(s.file("lib1.tlb"), s.file("same.html"));
                          return s.file("same.html");
                      },
                      "it would overwrite"},
        RefusedOutput{"a_page_file_that_is_the_input", "html-paged", [](const Scratch &s) { return s.file("lib.tlb"); },
                      "it would overwrite"},
        // The first page of a paged export is written under the name given.
        RefusedOutput{"the_input_itself_for_paged_html", "html-paged",
                      [](const Scratch &s) { return s.file("lib1.tlb"); }, "it would overwrite"},
        RefusedOutput{"a_link_to_the_input_for_paged_html", "html-paged",
                      [](const Scratch &s) {
                          fs::create_symlink(s.file("lib1.tlb"), s.file("link.html"));
                          return s.file("link.html");
                      },
                      "it would overwrite"},
        RefusedOutput{"a_folder", "txt",
                      [](const Scratch &s) {
                          fs::create_directory(s.file("outdir"));
                          return s.file("outdir");
                      },
                      "it is a folder"},
        RefusedOutput{"a_folder_for_paged_html", "html-paged",
                      [](const Scratch &s) {
                          fs::create_directory(s.file("outdir"));
                          return s.file("outdir");
                      },
                      "it is a folder"},
        RefusedOutput{"a_file_for_a_site", "html-site",
                      [](const Scratch &s) {
                          writeFile(s.file("site"), "earlier");
                          return s.file("site");
                      },
                      "it is a file; a site is written into a folder"},
        RefusedOutput{"a_site_in_a_missing_folder", "html-site",
                      [](const Scratch &s) { return s.file("missing/site"); }, "No such file or directory"},
        RefusedOutput{"a_device", "txt", [](const Scratch &) { return std::string("/dev/full"); },
                      "it is not a regular file"},
        RefusedOutput{"a_device_for_paged_html", "html-paged", [](const Scratch &) { return std::string("/dev/full"); },
                      "it is not a regular file"},
        RefusedOutput{"a_read_only_file", "txt",
                      [](const Scratch &s) {
                          writeFile(s.file("kept.txt"), "earlier");
                          fs::permissions(s.file("kept.txt"), fs::perms::owner_read);
                          return s.file("kept.txt");
                      },
                      "the file is read-only"},
        RefusedOutput{"a_missing_folder", "pdf", [](const Scratch &s) { return s.file("missing/doc.pdf"); },
                      "No such file or directory"}),
    [](const auto &row) { return std::string(row.param.name); });

// The other inputs a paged export could land on: the earlier build of a chapter of changes, and
// a library named by its resource in a program file.
TEST_F(ExportFailure, APagedExportOntoAnyInputIsRefused) {
    const std::string library = scratch.file("lib1.tlb");
    writeFile(library, readFile(Gallery));
    const std::string earlier = scratch.file("earlier.tlb");
    writeFile(earlier, readFile(Gallery));
    const std::string program = scratch.file("two.dll");
    writeFile(program, readFile(QM_FIXTURE_DIR "/pe/two-typelibs-pe32.dll"));
    const struct {
        std::vector<std::string> args;
        std::string overwritten;
    } rows[] = {
        {{"document", library, "--since", earlier, "--format", "html-paged", "-o", earlier}, earlier},
        {{"document", program + "\\2", "--format", "html-paged", "-o", program}, program},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.overwritten);
        const std::string before = readFile(row.overwritten);
        const Outcome run = runDoc(row.args);
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_NE(run.err.find("it would overwrite"), std::string::npos) << run.err;
        EXPECT_EQ(readFile(row.overwritten), before);
    }
}

// The library is named by GUID alone and its path appears just after -o. The clash can be found
// only once the GUID has been resolved to the registered path.
TEST_F(ExportFailure, AnOutputOverARegisteredLibraryOfTheRunIsRefused) {
    const std::string library = scratch.file("registered.tlb");
    writeFile(library, readFile(Gallery));
    ASSERT_EQ(runDoc({"register", library}).status, 0);
    const Outcome run =
        runDoc({"document", "--registered", "7E571000-0000-4000-8000-000000000000", "--format", "rtf", "-o", library});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("it would overwrite " + library), std::string::npos) << run.err;
    EXPECT_EQ(readFile(library), readFile(Gallery));
}

// The whole error output is compared, so each input gets exactly one line, for example
// "quillmark-doc: /dev/zero: is not a regular file". Reading /dev/zero would never reach an end,
// so the kind of file has to be settled before its content is read.
TEST_F(ExportFailure, UnreadableInputsAreNamedForWhatTheyAre) {
    fs::create_directory(scratch.file("folder.tlb"));
    const struct {
        std::string input, problem;
    } rows[] = {
        {scratch.file("missing.tlb"), ": no such file"},
        {scratch.file("folder.tlb"), ": is a folder, not a library file"},
        {"/dev/zero", ": is not a regular file"},
    };
    for (const auto &row : rows) {
        // Adds the input's path to a failure, since the rows share the same lines of checks.
        SCOPED_TRACE(row.input);
        const Outcome run = runDoc({"document", row.input, "--format", "txt", "-o", scratch.file("out.txt")});
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, "quillmark-doc: " + row.input + row.problem + "\n");
    }
}

// Cut 16 bytes short, the gallery loses the members of an event interface: the document is
// written, but the run says so and exits 3.
TEST_F(ExportFailure, ALibraryReadWithWarningsIsReported) {
    const std::string whole = readFile(Gallery);
    const std::string cut = scratch.file("cut.tlb");
    writeFile(cut, whole.substr(0, whole.size() - 16));
    // The tail shared by both messages. Put after "type info 9 (" it gives "type info 9
    // (GalleryEvents): 4 members: …", so the name and the closing bracket come from here.
    const std::string missing = "GalleryEvents): 4 members: member tables past the end of the file";

    const Outcome document = runDoc({"document", cut, "--format", "txt", "-o", scratch.file("cut.txt")});
    EXPECT_EQ(document.status, 3) << document.err;
    EXPECT_NE(document.err.find(cut + ": type info 9 (" + missing), std::string::npos) << document.err;
    // Status 3 still comes with a document, so a caller must not take it to mean that nothing was
    // written.
    EXPECT_NE(readFile(scratch.file("cut.txt")).find("Name: QuillmarkGallery"), std::string::npos);

    // declarations prints its result to standard output, so the warnings have to go to the error
    // stream to stay apart from it.
    const Outcome declarations = runDoc({"declarations", cut});
    EXPECT_EQ(declarations.status, 3);
    EXPECT_NE(declarations.err.find("quillmark-doc: warning: " + cut + ": type info 9 (" + missing), std::string::npos)
        << declarations.err;
    EXPECT_FALSE(declarations.out.empty());

    // The counterpart: the uncut library exits 0, so the 3 above is due to the missing bytes.
    EXPECT_EQ(runDoc({"declarations", Gallery}).status, 0);
}

// A member that cannot be composed (its type lives in an imported library that is not there) is
// left out of the lines and reported: the output is written, and the exit status says it is
// incomplete, as for a library read with warnings.
TEST_F(ExportFailure, AnErrorWhileComposingIsCountedInTheExitStatus) {
    const std::string alone = scratch.file("importer.tlb"); // without the prototypes.tlb it imports
    writeFile(alone, readFile(QM_FIXTURE_DIR "/typelib/importer.tlb"));
    const Outcome declarations = runDoc({"declarations", alone});
    EXPECT_EQ(declarations.status, 3) << declarations.err;
    EXPECT_NE(declarations.err.find("'prototypes.tlb' that defines an imported type cannot be found"), std::string::npos)
        << declarations.err;
    EXPECT_FALSE(declarations.out.empty());
    const Outcome document = runDoc({"document", alone, "--format", "txt", "-o", scratch.file("importer.txt")});
    EXPECT_EQ(document.status, 3) << document.err;
    EXPECT_NE(readFile(scratch.file("importer.txt")).find("Name: Importer"), std::string::npos);
}

// Two types of one name (a record named as a class): each section follows the type it lists, so
// nothing fails to compose.
TEST_F(ExportFailure, TypesThatShareANameAreEachDocumented) {
    const Outcome run = runDoc({"declarations", QM_FIXTURE_DIR "/typelib/duplicate-name.tlb"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_NE(run.out.find("Patched\tPublic Type Patched\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Patched\tMethod B (ByVal Second As String, ByVal Third As Long)\n"), std::string::npos)
        << run.out;
}

// Names go to standard error with their control characters as escapes, never as sequences a
// terminal would obey.
TEST_F(ExportFailure, ControlCharactersInMessagesAreShownAsEscapes) {
    const std::string hostile = scratch.file("\x1b]0;owned\x07\x1b[2J.tlb");
    for (const char *call : {"dump", "declarations"}) {
        SCOPED_TRACE(call);
        const Outcome run = runDoc({call, hostile});
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("\\x1b]0;owned\\x07\\x1b[2J.tlb"), std::string::npos) << run.err;
    }
}

// A paged export stopped by a termination signal at any moment, or racing another into the same
// files, leaves one whole set: the earlier export's pages all, or the new one's all, never some
// of each; and no temporary. (SIGKILL, which no program can hold off, can still cut the renaming
// of the set short; the next export of that name then removes the dead run's temporaries.)
class PagedSets : public ExportFailure {
protected:
    // The library whose pages doc.html and its first `count` page files are, or "mixed".
    std::string setOf(std::size_t count) const {
        std::string library;
        for (std::size_t page = 0; page <= count; ++page) {
            const std::string text =
                readFile(scratch.file(page == 0 ? "doc.html" : "doc" + std::to_string(page) + ".html"));
            const std::string found = text.find("<title>QuillmarkGallery") != std::string::npos  ? "gallery"
                                      : text.find("<title>BenchLibrary125") != std::string::npos ? "large"
                                                                                                 : "?";
            if (page > 0 && found != library) return "mixed";
            library = found;
        }
        return library;
    }
    std::size_t pagesOf(const std::string &library) const { return library == "gallery" ? galleryPages : largePages; }
    void exportGallery() {
        ASSERT_EQ(runDoc({"document", Gallery, "--format", "html-paged", "-o", scratch.file("doc.html")}).status, 0);
    }
    std::size_t galleryPages = 0, largePages = 0;

    void SetUp() override {
        ExportFailure::SetUp();
        ASSERT_EQ(runDoc({"document", Large, "--format", "html-paged", "-o", scratch.file("doc.html")}).status, 0);
        for (largePages = 0; fs::exists(scratch.file("doc" + std::to_string(largePages + 1) + ".html"));) ++largePages;
        for (const auto &name : names()) fs::remove(scratch.file(name));
        exportGallery();
        for (galleryPages = 0; fs::exists(scratch.file("doc" + std::to_string(galleryPages + 1) + ".html"));)
            ++galleryPages;
        ASSERT_LT(galleryPages, largePages);
    }
};

TEST_F(PagedSets, AStoppedExportLeavesOneWholeSet) {
    std::minstd_rand delays{7};
    int stoppedInTime = 0;
    for (int trial = 0; trial < 24; ++trial) {
        const int signal = trial % 2 == 0 ? SIGTERM : SIGINT;
        SCOPED_TRACE("trial " + std::to_string(trial) + ", signal " + std::to_string(signal));
        exportGallery();
        const pid_t pid = startDoc({"document", Large, "--format", "html-paged", "-o", scratch.file("doc.html")});
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::microseconds(delays() % 400000));
        stoppedInTime += waitpid(pid, nullptr, WNOHANG) == 0 ? 1 : 0;
        kill(pid, signal);
        waitpid(pid, nullptr, 0);
        const std::string first = setOf(0);
        ASSERT_NE(first, "?");
        EXPECT_EQ(setOf(pagesOf(first)), first);
        for (const std::string &name : names()) EXPECT_EQ(name.find(".part-"), std::string::npos) << name;
    }
    RecordProperty("stopped while running", stoppedInTime);
}

// What a killed run left of its pages, all of them, goes with the next export of that name,
// though it has fewer pages.
TEST_F(PagedSets, TheNextExportRemovesAKilledRunsTemporaries) {
    const pid_t pid = startDoc({"document", Large, "--format", "html-paged", "-o", scratch.file("doc.html")});
    ASSERT_GT(pid, 0);
    const auto temporaries = [&] {
        std::size_t count = 0;
        for (const std::string &name : names()) count += name.find(".part-") != std::string::npos ? 1U : 0U;
        return count;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (temporaries() < galleryPages + 2 && std::chrono::steady_clock::now() < deadline &&
           waitpid(pid, nullptr, WNOHANG) == 0)
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    if (temporaries() < galleryPages + 2) GTEST_SKIP() << "the export ended before it could be killed";
    exportGallery();
    EXPECT_EQ(temporaries(), 0U);
}

TEST_F(PagedSets, TwoExportsAtOnceLeaveOneWholeSet) {
    for (int trial = 0; trial < 16; ++trial) {
        SCOPED_TRACE(trial);
        const pid_t large = startDoc({"document", Large, "--format", "html-paged", "-o", scratch.file("doc.html")});
        const pid_t gallery = startDoc({"document", Gallery, "--format", "html-paged", "-o", scratch.file("doc.html")});
        ASSERT_GT(large, 0);
        ASSERT_GT(gallery, 0);
        waitpid(large, nullptr, 0);
        waitpid(gallery, nullptr, 0);
        const std::string first = setOf(0);
        ASSERT_NE(first, "?");
        EXPECT_EQ(setOf(pagesOf(first)), first);
    }
}

// Killed while the PDF is being written, the run leaves the earlier PDF under its name; its
// temporary goes with the next export of that name.
TEST_F(ExportFailure, AnInterruptedPdfExportLeavesTheEarlierFile) {
    const std::string pdf = scratch.file("doc.pdf");
    writeFile(pdf, "earlier export");
    for (const int signal : {SIGTERM, SIGKILL}) {
        SCOPED_TRACE(signal);
        const pid_t pid = startDoc({"document", Large, "--format", "pdf", "-o", pdf});
        ASSERT_GT(pid, 0);
        // Wait until the PDF is being written, then interrupt it.
        bool writing = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!writing && std::chrono::steady_clock::now() < deadline && waitpid(pid, nullptr, WNOHANG) == 0) {
            for (const std::string &name : names()) writing = writing || name.starts_with(".doc.pdf.part-");
            if (!writing) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        kill(pid, signal);
        waitpid(pid, nullptr, 0);
        if (!writing) GTEST_SKIP() << "the export ended before it could be interrupted";
        EXPECT_EQ(readFile(pdf), "earlier export");
        // SIGTERM lets the command remove its temporary; after SIGKILL it stays for the next run.
        if (signal == SIGTERM) {
            EXPECT_EQ(names(), std::vector<std::string>{"doc.pdf"});
        }
    }
    const Outcome run = runDoc({"document", Gallery, "--format", "pdf", "-o", pdf});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(readFile(pdf).ends_with("%%EOF\n"));
    EXPECT_EQ(names(), std::vector<std::string>{"doc.pdf"});
}

} // namespace
