// quillmark-doc document as a user runs it: every format writes its file, the text export reads
// like the document, registered libraries are chosen by GUID, and what cannot be read is named.

#include "CliSupport.h"
#include "DocumentRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace qm::cli::testing;

// QM_SOURCE_DIR has to expand to a string literal, since it is joined to the path by literal
// concatenation.
const std::string Gallery = QM_SOURCE_DIR "/examples/gallery/gallery.tlb";

// Runs with a registry of the test's own, so that the saved options and registrations of the
// machine play no part.
class DocumentCommand : public ::testing::Test {
protected:
    // The last argument, 1, replaces a value the environment already holds; with 0 such a value
    // would stay and the test would use that registry instead.
    void SetUp() override { setenv("QUILLMARK_REGISTRY_DIR", scratch.file("registry").c_str(), 1); }
    void TearDown() override { unsetenv("QUILLMARK_REGISTRY_DIR"); }
    Scratch scratch;
};

// `output` is the name given to -o and `written` the file read back. They differ just for
// html-paged, where -o doc.html leads to doc1.html.
struct FormatCase {
    const char *name;
    std::string output;
    std::string written; // the file that must begin with `magic`
    // Compared with as many leading bytes of the file, so what follows may change freely; a
    // shorter file fails the comparison.
    std::string magic;
};

class DocumentFormats : public DocumentCommand, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(DocumentFormats, WriteTheirFileQuietly) {
    const Outcome run =
        runDoc({"document", Gallery, "--format", GetParam().name, "-o", scratch.file(GetParam().output)});
    EXPECT_EQ(run.status, 0) << run.err;
    // A successful run must leave the error stream empty, so even a harmless notice fails the
    // test.
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(readFile(scratch.file(GetParam().written)).substr(0, GetParam().magic.size()), GetParam().magic);
}

INSTANTIATE_TEST_SUITE_P(Formats, DocumentFormats,
                         ::testing::Values(FormatCase{"pdf", "doc.pdf", "doc.pdf", "%PDF"},
                                           FormatCase{"rtf", "doc.rtf", "doc.rtf", "{\\rtf1"},
                                           FormatCase{"html", "doc.html", "doc.html", "<!DOCTYPE html>"},
                                           FormatCase{"html-paged", "doc.html", "doc1.html", "<!DOCTYPE html>"},
                                           FormatCase{"html-pages", "doc.html", "doc.html", "<!DOCTYPE html>"},
                                           FormatCase{"html-site", "site", "site/index.html", "<!DOCTYPE html>"},
                                           FormatCase{"txt", "doc.txt", "doc.txt", "Name: QuillmarkGallery (1.0)"}),
                         [](const auto &row) {
                             std::string name = row.param.name;
                             for (char &c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

// The same input with the same options gives the same file, however far apart the runs: with a
// footer that names no time, every format is byte for byte the same; a PDF is the same document
// object for object, but for its date of creation.
TEST_P(DocumentFormats, AreTheSameFileEachTime) {
    std::filesystem::create_directories(scratch.file("registry"));
    writeFile(scratch.file("registry/HKEY_LOCAL_MACHINE.reg"),
              "Windows Registry Editor Version 5.00\r\n\r\n"
              "[HKEY_LOCAL_MACHINE\\Software\\Ferrowick\\Quillmark\\Footer Codes]\r\n"
              "\"Center\"=\"{Blank}\"\r\n");
    std::string files[2];
    for (std::string &file : files) {
        const Outcome run =
            runDoc({"document", Gallery, "--format", GetParam().name, "-o", scratch.file(GetParam().output)});
        ASSERT_EQ(run.status, 0) << run.err;
        if (std::string(GetParam().name) == "pdf") {
            // Uncompressed, with an identifier that does not hash the date, so that the date can
            // be taken out.
            const std::string plain = scratch.file("plain.pdf");
            ASSERT_EQ(std::system(("qpdf --qdf --object-streams=disable --static-id '" +
                                   scratch.file(GetParam().written) + "' '" + plain + "'")
                                      .c_str()),
                      0);
            // The writer numbers the objects in an order of its own: the numbers of the
            // original file that qpdf names in comments are no part of what a reader gets; the
            // identifier is made from the content, date included. Qt 6.8 writes the date again
            // as the modification date and in its XMP metadata.
            file = std::regex_replace(readFile(plain),
                                      std::regex("/(Creation|Mod)Date \\(D:[0-9]+Z\\)|/ID \\[<[0-9a-f]+>|%% Original "
                                                 "object ID: [0-9]+ [0-9]+|xmp:[A-Za-z]+Date=\"[-0-9T:+]+\""),
                                      "");
        } else {
            file = readFile(scratch.file(GetParam().written));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1100)); // into another second
    }
    EXPECT_TRUE(files[0] == files[1]) << "the two exports differ";
}

TEST_F(DocumentCommand, TheTextExportReadsLikeTheDocument) {
    const std::string out = scratch.file("doc.txt");
    // An ASSERT, because the checks below make no sense on a file that a failed run need not have
    // written.
    ASSERT_EQ(runDoc({"document", Gallery, "--format", "txt", "-o", out}).status, 0);
    const std::string text = readFile(out);
    // Whole paragraphs, in the order of the document, one column after the other.
    for (const char *line :
         {"Public Enum GallerySortOrder\n     SortByName = 0\n",
          "Class Name: Album\nGUID:\t{7E571031-0000-4000-8000-000000000000}\n",
          "Method Sort ([ByVal Order As GallerySortOrder = SortByName], [ByVal Descending As Boolean = False])\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    // find gives the offset of the first match, so the smaller offset means that Album's section
    // stands earlier in the file.
    EXPECT_LT(text.find("Class Name: Album"), text.find("Class Name: Gallery"));
    // The two bytes are the UTF-8 form of U+00BB.
    EXPECT_EQ(text.find("\xC2\xBB"), std::string::npos); // no continuation marks in flowing text
}

// One run registers the library and another looks it up, so the registration has to outlast its
// run in the registry folder the fixture points to.
TEST_F(DocumentCommand, RegisteredLibrariesAreChosenByGuid) {
    ASSERT_EQ(runDoc({"register", Gallery}).status, 0);
    const std::string out = scratch.file("registered.txt");
    // The GUID is given without braces here and with them below: both spellings are accepted. The
    // part after the colon names the version.
    const Outcome run =
        runDoc({"document", "--registered", "7E571000-0000-4000-8000-000000000000:1.0", "--format", "txt", "-o", out});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(readFile(out).find("Name: QuillmarkGallery (1.0)"), std::string::npos);

    // Nothing was registered under this GUID, and no version is given. The message must repeat the
    // GUID so that the user can tell which one failed.
    const Outcome unknown = runDoc({"document", "--registered", "{7E57DEAD-0000-4000-8000-000000000000}", "--format",
                                    "txt", "-o", scratch.file("none.txt")});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("{7E57DEAD-0000-4000-8000-000000000000}"), std::string::npos) << unknown.err;
}

// The folder is never created, so the PDF has nowhere to go; the message must hold the full path
// passed to -o.
TEST_F(DocumentCommand, AnOutputThatCannotBeWrittenIsNamed) {
    const std::string out = scratch.file("no such folder/doc.pdf");
    const Outcome run = runDoc({"document", Gallery, "--format", "pdf", "-o", out});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(out), std::string::npos) << run.err;
}

struct ArgumentCase {
    const char *name;
    std::vector<std::string> args;
    std::string problem; // "" when the arguments are good
};

class DocumentArguments : public ::testing::TestWithParam<ArgumentCase> {};

// Calls the parser directly, without the leading word "document" that runDoc needs, so no registry
// or scratch folder is involved.
TEST_P(DocumentArguments, AreReadOrRefused) {
    const auto parsed = qm::cli::parseDocumentArguments(GetParam().args);
    if (GetParam().problem.empty()) {
        ASSERT_TRUE(parsed) << parsed.error().message;
    } else {
        // Stops here if the arguments were accepted, since there is then no error to read in the
        // next line.
        ASSERT_FALSE(parsed);
        EXPECT_NE(parsed.error().message.find(GetParam().problem), std::string::npos) << parsed.error().message;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, DocumentArguments,
    ::testing::Values(ArgumentCase{"files_and_guids",
                                   {"a.tlb", "--registered", "{7E571000-0000-4000-8000-000000000000}:1.0", "--format",
                                    "rtf", "-o", "o.rtf"},
                                   ""},
                      ArgumentCase{"nothing_to_document_is_allowed", {"--format", "pdf", "-o", "o.pdf"}, ""},
                      ArgumentCase{"registered_without_guid", {"--registered"}, "--registered"},
                      ArgumentCase{"unknown_option", {"--colour", "--format", "pdf", "-o", "o"}, "--colour"},
                      ArgumentCase{"output_without_name", {"--format", "pdf", "-o"}, "-o"}),
    [](const auto &row) { return std::string(row.param.name); });

// The GUID comes back with braces added and its lower-case letters kept. --registered takes one
// argument, so x.tlb after it counts as a file.
TEST(DocumentArgumentValues, KeepTheGuidAndVersion) {
    const auto parsed = qm::cli::parseDocumentArguments({"--registered", "7e571000-0000-4000-8000-000000000000:2.1",
                                                         "x.tlb", "--format", "html-paged", "-o", "out.html"});
    ASSERT_TRUE(parsed) << parsed.error().message;
    const auto &request = *parsed;
    // An ASSERT, because the next lines index the first element.
    ASSERT_EQ(request.registered.size(), 1u);
    EXPECT_EQ(request.registered[0].guid, "{7e571000-0000-4000-8000-000000000000}");
    EXPECT_EQ(request.registered[0].version, "2.1");
    EXPECT_EQ(request.files, std::vector<std::string>{"x.tlb"});
    // The parser turns the format's name into a number; html-paged becomes 3.
    EXPECT_EQ(request.exportFormat, 3);
    EXPECT_EQ(request.output, "out.html");
}

} // namespace
