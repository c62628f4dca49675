// Whole document runs on a real surface: the order of cover sheet, chapters and contents; the
// ticked nodes of a component tree read from a registry of the test's own; cover sheets of every
// kind; cancellation during a chapter; a failure that ends the run; and an export in each format.

#include "DocumentFixture.h"

#include "../catalogue/TempRegistry.h"
#include "RowName.h"
#include "catalogue/Catalogue.h"
#include "catalogue/ComponentTree.h"

#include "qm/registry/Registry.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using qm::options::Options;
using qm::registry::Root;
using qm::registry::Value;

const std::string Gallery = QM_SOURCE_DIR "/examples/gallery/gallery.tlb";
const std::string Prototypes = QM_FIXTURE_DIR "/typelib/prototypes.tlb";

// Each run goes through ProcessObjects with the component tree and, where given, a list of files.
// The tests then read the painted surface, the messages told to the user and the shared run state.
class DocumentRun : public qm::engine::testing::DocumentFixture {
protected:
    // The base set-up comes first and the options after it, so that these values hold for the run.
    // A single blank as file name means that there is no cover sheet. A test that makes a registry
    // of its own has to load the tree again, since this load happens before it.
    void SetUp() override {
        DocumentFixture::SetUp();
        Options().PrintToc = true;
        Options().PrintIndex = false;
        Options().CoverSheetFileName = " ";
        Options().ViewExportedFile = false;
        qm::ui::LoadComponentTree(nodes);
    }

    // Where each of the texts first appears among the document's lines; -1 when it does not.
    std::vector<long> positions(const std::vector<std::string> &texts) const {
        // A text must equal a whole line to be found, and only its first appearance counts. The
        // positions come back in the order of the texts asked for, so a test can check that they
        // rise.
        const std::vector<std::string> lines = documentLines();
        std::vector<long> found;
        for (const std::string &text : texts) {
            const auto at = std::find(lines.begin(), lines.end(), text);
            found.push_back(at == lines.end() ? -1 : at - lines.begin());
        }
        return found;
    }
    bool has(const std::string &line) const { return positions({line}).front() >= 0; }
    // Unlike has, this accepts a fragment, and it looks through all messages, not only the last.
    bool toldUser(const std::string &fragment) const {
        return std::any_of(messages.begin(), messages.end(), [&](const qm::UserMessage &message) {
            return message.text.find(fragment) != std::string::npos;
        });
    }
    // The state is shared by the whole process, so a cancel flag or export name left behind would
    // reach the next run. The preview's button, caption, progress form and pointer must be back as
    // well.
    void expectRunStateBack() const {
        EXPECT_FALSE(qm::output::run().PrintingInProgress);
        EXPECT_EQ(qm::output::run().CancelRequested, 0);
        EXPECT_EQ(qm::output::run().ExportFileName, "");
        EXPECT_EQ(preview.closeCaption, "Close");
        EXPECT_TRUE(preview.printEnabled);
        EXPECT_FALSE(preview.progress.loaded);
        EXPECT_EQ(preview.mousePointer, 0);
    }

    // The RTF export of the gallery with the header "{Component Name}", "{Blank}", "{Class Name}".
    std::string galleryRtf() {
        // The folder and the file in it vanish when the function returns, so the text is read in
        // full before that.
        QTemporaryDir folder;
        auto &codes = Options().HeaderCodes.Item("Header Codes");
        codes.Left = "{Component Name}";
        codes.Centre = "{Blank}";
        codes.Right = "{Class Name}";
        Options().ExportFormat = 4;
        // A finished run clears the export name, so it has to be set anew for each export.
        qm::output::run().ExportFileName = folder.filePath(QStringLiteral("doc.rtf")).toStdString();
        engine.ProcessObjects(nodes, true, {Gallery});
        std::ifstream file(folder.filePath(QStringLiteral("doc.rtf")).toStdString());
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }

    qm::ui::ComponentNodes nodes;
};

TEST_F(DocumentRun, AFileGivesItsChapterThenTheContents) {
    Options().PrintIndex = true;
    engine.ProcessObjects(nodes, true, {Gallery});

    const std::vector<long> at =
        positions({"Name: QuillmarkGallery (1.0)", "Enums", "Types", "Class Name: Album", "Class Name: Gallery",
                   "Interface Name: GalleryEvents", "Index", "Table of Contents"});
    // Each position is checked before the order, because a missing text gives -1, and a -1 at the
    // front would still count as sorted.
    for (std::size_t i = 0; i < at.size(); ++i) ASSERT_GE(at[i], 0) << "missing text " << i;
    EXPECT_TRUE(std::is_sorted(at.begin(), at.end()));
    // Five classes and the event interface, which no class shows as its default interface.
    EXPECT_EQ(engine.contentsEntries().size(), 6u);
    // An entry holds the component, the type and the page number with tabs between them; the
    // number is left open here.
    EXPECT_EQ(engine.contentsEntries().front().rfind("QuillmarkGallery (1.0)\tAlbum\t", 0), 0u);
    // The text after the check is evaluated only when the check fails, so front is not called on
    // an empty list.
    EXPECT_TRUE(reports.empty()) << reports.front().stage;
    expectRunStateBack();
}

// With the option off a chapter is enumerations, records and classes alone, as before every type
// was documented.
TEST_F(DocumentRun, WithoutEveryTypeAChapterHasNoInterfacesAndClassesNameNone) {
    Options().DocumentAllTypes = false;
    engine.ProcessObjects(nodes, true, {Gallery});
    // One entry fewer than the six with every type documented: the five classes stay and the event
    // interface goes.
    EXPECT_EQ(engine.contentsEntries().size(), 5u);
    EXPECT_FALSE(has("Interface Name: GalleryEvents"));
    EXPECT_FALSE(has("Creatable: yes"));
    EXPECT_TRUE(has("Class Name: Gallery"));
}

TEST_F(DocumentRun, NothingTickedGivesTheContentsTitleAlone) {
    // Without files and without ticked nodes there is no chapter, yet the contents still run and
    // write their title. The second run on the same surface must also clear that title.
    engine.ProcessObjects(nodes, true);
    EXPECT_EQ(documentLines(), std::vector<std::string>{"Table of Contents"});
    Options().PrintToc = false;
    engine.ProcessObjects(nodes, true);
    EXPECT_TRUE(documentLines().empty());
}

TEST_F(DocumentRun, TickedNodesAreDocumentedInTreeOrderAndMissingFilesAreNamed) {
    // The registry has to exist before the tree is loaded from it. It describes two libraries that
    // can be opened and a control whose server file does not exist, so one run meets both cases.
    qm::testing::TempRegistry registry;
    registry.put(Root::ClassesRoot, "TypeLib\\{7E571000-0000-4000-8000-000000000000}\\1.0", "",
                 Value::string("Gallery"));
    registry.put(Root::ClassesRoot, "TypeLib\\{7E571000-0000-4000-8000-000000000000}\\1.0\\0\\win32", "",
                 Value::string(Gallery));
    registry.put(Root::ClassesRoot, "TypeLib\\{7E570100-0000-4000-8000-000000000000}\\1.2", "",
                 Value::string("Prototypes"));
    registry.put(Root::ClassesRoot, "TypeLib\\{7E570100-0000-4000-8000-000000000000}\\1.2\\0\\win32", "",
                 Value::string(Prototypes));
    // The registered value carries a switch after the path, and the message is expected to show
    // the value whole, switch included.
    const std::string server = "/opt/app/server.exe /automation";
    registry.put(Root::ClassesRoot, "CLSID\\{7E57FFFF-0000-4000-8000-000000000000}", "", Value::string("A Control"));
    registry.putKey(Root::ClassesRoot, "CLSID\\{7E57FFFF-0000-4000-8000-000000000000}\\Control");
    registry.put(Root::ClassesRoot, "CLSID\\{7E57FFFF-0000-4000-8000-000000000000}\\LocalServer32", "",
                 Value::string(server));
    qm::ui::LoadComponentTree(nodes);
    // The child rows are there to be ticked only after their branch is expanded, so this has to
    // come before the ticking.
    for (const char *branch : {"Controls", "TypeLibraries"}) qm::ui::ExpandNode(nodes, *nodes.Item(branch));
    // Only rows below a branch are ticked; the branches themselves have no parent and stay
    // unticked.
    nodes.forEach([](qm::ui::ComponentNode &node) { node.checked = node.parent != nullptr; });

    engine.ProcessObjects(nodes, true);

    EXPECT_TRUE(toldUser(server + " - does not exist."));
    const std::vector<long> at = positions({"Name: QuillmarkGallery (1.0)", "Name: Prototypes (1.2)"});
    ASSERT_GE(at[0], 0);
    ASSERT_GE(at[1], 0);
    EXPECT_LT(at[0], at[1]); // "Gallery" sorts before "Prototypes"
    expectRunStateBack();

    // With both libraries unticked, only the control is left ticked, so the second run must write
    // neither chapter although the first one did.
    nodes.Item("TypeLibraries.1")->checked = false; // the rows follow the registry's key order
    nodes.Item("TypeLibraries.2")->checked = false;
    engine.ProcessObjects(nodes, true);
    EXPECT_FALSE(has("Name: QuillmarkGallery (1.0)"));
    EXPECT_FALSE(has("Name: Prototypes (1.2)"));
}

TEST_F(DocumentRun, ARegisteredFileDeletedFromTheWinePrefixIsNamedByItsFileInThePrefix) {
    QTemporaryDir folder;
    const std::filesystem::path prefix = folder.path().toStdString() + "/wine";
    // The folder is created but not the file, so that the path can be mapped into the prefix and
    // only the last step fails.
    std::filesystem::create_directories(prefix / "drive_c/windows/system32");
    qm::testing::TempRegistry registry({}, prefix);
    const std::string registered = "C:\\windows\\system32\\msscript.ocx";
    registry.put(Root::ClassesRoot, "TypeLib\\{7E571000-0000-4000-8000-000000000000}\\1.0", "",
                 Value::string("Script"));
    registry.put(Root::ClassesRoot, "TypeLib\\{7E571000-0000-4000-8000-000000000000}\\1.0\\0\\win32", "",
                 Value::string(registered));
    qm::ui::LoadComponentTree(nodes);
    qm::ui::ExpandNode(nodes, *nodes.Item("TypeLibraries"));
    nodes.forEach([](qm::ui::ComponentNode &node) { node.checked = node.parent != nullptr; });

    engine.ProcessObjects(nodes, true);

    // The folder is made canonical and the file name added afterwards, because canonical fails on
    // a path that does not exist. Links in the temporary path are resolved on the way, to match
    // the name in the message.
    const std::string file =
        (std::filesystem::canonical(prefix / "drive_c/windows/system32") / "msscript.ocx").string();
    ASSERT_FALSE(messages.empty());
    // The user is told the file looked for on this system first, then the Windows path as the
    // registry has it.
    EXPECT_EQ(messages.front().text, file + " - does not exist. It is registered as " + registered + ".");
    expectRunStateBack();
}

TEST_F(DocumentRun, ARegisteredResourceOfAFileIsDocumented) {
    // Registered as the second type library resource of a DLL, as VBScript's RegExp libraries are.
    const std::string registered = QM_FIXTURE_DIR "/pe/two-typelibs-pe32.dll\\2";
    qm::testing::TempRegistry registry;
    registry.put(Root::ClassesRoot, "TypeLib\\{5A1C7E0E-8F44-4D7A-9B1E-3C2F6A0D1F02}\\2.0", "",
                 Value::string("Second"));
    registry.put(Root::ClassesRoot, "TypeLib\\{5A1C7E0E-8F44-4D7A-9B1E-3C2F6A0D1F02}\\2.0\\0\\win32", "",
                 Value::string(registered));
    qm::ui::LoadComponentTree(nodes);
    qm::ui::ExpandNode(nodes, *nodes.Item("TypeLibraries"));
    nodes.forEach([](qm::ui::ComponentNode &node) { node.checked = node.parent != nullptr; });

    engine.ProcessObjects(nodes, true);

    // The number after the last backslash must be taken as a resource and not as part of the file
    // name, or the path would be reported as missing.
    EXPECT_FALSE(toldUser("does not exist")) << messages.front().text;
    EXPECT_TRUE(has("Name: Second (2.0)"));
}

TEST_F(DocumentRun, AFileThatDoesNotOpenIsNamedAndTheRunGoesOn) {
    // A text file stands in for a library. It yields two messages, one from opening it and one
    // from the run, and the gallery after it in the list must still get its chapter.
    const std::string broken = QM_FIXTURE_DIR "/typelib/README.md";
    engine.ProcessObjects(nodes, true, {broken, Gallery});
    EXPECT_TRUE(toldUser("Failed to get type library information for file: '" + broken + "'"));
    EXPECT_TRUE(toldUser("Failure to process file '" + broken + "'. Error= "));
    EXPECT_TRUE(has("Name: QuillmarkGallery (1.0)"));
    EXPECT_TRUE(has("Table of Contents"));
}

// ---- Cover sheets ----

struct CoverSheet {
    // Used as the suffix of the test's name, so it is unique and holds only letters, digits and
    // underscores.
    const char *name;
    std::string fileName; // in the test's folder; "" keeps the name as it is
    std::string content;  // nothing is written when empty
    // The text runs of page 1, one entry for each run and not for each line: bold and plain text
    // of one RTF paragraph give two entries.
    std::vector<std::string> expectedLines;
    std::string message; // a fragment of what the user is told, or ""
};

class CoverSheets : public DocumentRun, public ::testing::WithParamInterface<CoverSheet> {};

TEST_P(CoverSheets, FillThePageBeforeTheBody) {
    QTemporaryDir folder;
    const CoverSheet &cover = GetParam();
    std::string path = cover.fileName;
    // A web address is passed on as it stands; the other names are placed in the test's folder.
    if (path.rfind("http:", 0) != 0) path = folder.filePath(QString::fromStdString(cover.fileName)).toStdString();
    // Written in binary mode so that the carriage returns and line feeds reach the reader
    // unchanged. For an empty content no file is made, which is how the missing file comes about.
    if (!cover.content.empty()) std::ofstream(path, std::ios::binary) << cover.content;
    // The variable must be set before the run, as the cover text names it between percent signs
    // and expects its value.
    setenv("QM_COVER_AUTHOR", "Ada", 1);
    Options().CoverSheetFileName = path;
    // A border is asked for so that the cover can be told from the body: page 1 must have none and
    // page 2 must have this one.
    Options().PageBorder = 4;
    Options().PrintToc = false;

    engine.ProcessObjects(nodes, true, {Gallery});

    ASSERT_GE(surface.PageCount(), 2);
    EXPECT_EQ(surface.page(1).border, 0);
    EXPECT_EQ(surface.page(2).border, 4);
    std::vector<std::string> coverLines;
    for (const qm::surface::TextRun &run : qm::surface::testing::textRuns(surface.page(1)))
        coverLines.push_back(run.text.toStdString());
    EXPECT_EQ(coverLines, cover.expectedLines);
    if (cover.message.empty()) EXPECT_TRUE(messages.empty()) << messages.front().text;
    else EXPECT_TRUE(toldUser(cover.message));
    // The chapter begins at the top of page 2 for every kind, so even a cover that shows nothing
    // takes up a page.
    EXPECT_EQ(qm::surface::testing::textRuns(surface.page(2)).front().text,
              QStringLiteral("Name: QuillmarkGallery (1.0)"));
}

// In the first row %QM_COVER_AUTHOR% becomes "Ada", while in the second the signs name no variable
// and stay, even "%%" and a pair with a line end between them. The RTF row has its extension in
// capitals, so case must not matter. The web address and the .doc file leave an empty page without
// a message; only the missing file is reported.
INSTANTIATE_TEST_SUITE_P(
    Kinds, CoverSheets,
    ::testing::Values(
        CoverSheet{"text_lines", "cover.txt", "Reference\r\nby %QM_COVER_AUTHOR%", {"Reference", "by Ada"}, ""},
        CoverSheet{"lone_percent_signs",
                   "cover.txt",
                   "Discount 100% sure\r\nSecond %% line",
                   {"Discount 100% sure", "Second %% line"},
                   ""},
        CoverSheet{"rtf", "cover.RTF", "{\\rtf1\\ansi{\\b Bold} plain\\par}", {"Bold", " plain"}, ""},
        CoverSheet{"web_address", "http://example.com/cover.rtf", "", {}, ""},
        CoverSheet{"other_kind", "cover.doc", "words", {}, ""},
        CoverSheet{"missing_text", "missing.txt", "", {}, "Failure to render the Coversheet file. Error = 53 - "}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(DocumentRun, TodayInACoverSheetBecomesTheDateAndTime) {
    QTemporaryDir folder;
    const std::string path = folder.filePath(QStringLiteral("cover.txt")).toStdString();
    // The stream is a temporary and is closed at the end of the statement, so the text is on disk
    // before the run reads it.
    std::ofstream(path) << "Printed <TODAY>";
    Options().CoverSheetFileName = path;
    // Nothing is ticked and no file is given, which shows that the cover sheet does not depend on
    // a chapter.
    engine.ProcessObjects(nodes, true);
    const QString text = qm::surface::testing::textRuns(surface.page(1)).front().text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("Printed "))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("TODAY"), Qt::CaseInsensitive));
    // Only the last digits of the year are looked for, so both forms pass: for 2031 the remainder
    // is 31, found in "31" and in "2031".
    EXPECT_TRUE(text.contains(QString::number(QDate::currentDate().year() % 100)));
}

// ---- The cover page's dressing and the page numbers a reader sees ----

struct CoverNumbering {
    const char *name;
    bool coverSheet;
    bool countCoverPages;
    // Always the surface's own number, counted from 1 with the cover included.
    int bodyStart; // the surface's page on which the chapter begins, which readers see as page 1
                   // unless the cover pages are counted
    int shift;     // surface page minus the number a reader sees
};

class CoverPageNumbers : public DocumentRun, public ::testing::WithParamInterface<CoverNumbering> {};

// The same number has to appear in four places: the footer and header of the page, the contents
// entry and the row of the member list. All are compared through readerNumber.
TEST_P(CoverPageNumbers, LeaveTheCoverOutUnlessCounted) {
    QTemporaryDir folder;
    const CoverNumbering &row = GetParam();
    const std::string cover = folder.filePath(QStringLiteral("cover.txt")).toStdString();
    std::ofstream(cover) << "Reference";
    // A single blank turns the cover off, though the file has been written in either case.
    Options().CoverSheetFileName = row.coverSheet ? cover : " ";
    Options().CountCoverSheetPages = row.countCoverPages;
    Options().PrintIndex = true;
    auto &footer = Options().HeaderCodes.Item("Footer Codes");
    footer.Left = "{Page Number}";
    footer.Centre = "{Date}";
    footer.Right = "{Blank}";
    auto &header = Options().HeaderCodes.Item("Header Codes");
    header.Left = "{Page Number}";
    header.Centre = "Draft";

    engine.ProcessObjects(nodes, true, {Gallery});

    // At least one page must follow the first page of the body, so the loop below checks that the
    // number also advances.
    ASSERT_GT(surface.PageCount(), row.bodyStart);
    if (row.coverSheet) {
        // However often the cover page is dressed, and it is at its end too, it keeps neither band.
        EXPECT_EQ(surface.page(1).header.text, QString());
        EXPECT_EQ(surface.page(1).footer.text, QString());
        EXPECT_TRUE(surface.page(1).footer.runs.empty());
    }
    EXPECT_EQ(qm::surface::testing::textRuns(surface.page(row.bodyStart)).front().text,
              QStringLiteral("Name: QuillmarkGallery (1.0)"));
    // With the cover left out the shift is 1, so surface page 2 reads as "Page 1"; with the cover
    // counted the shift is 0 and the same page reads as "Page 2".
    const auto readerNumber = [&](int page) { return std::to_string(page - row.shift); };
    for (int page = row.bodyStart; page <= surface.PageCount(); ++page) {
        // The bar closes the left part of the band, so that "Page 1" cannot pass for "Page 10".
        EXPECT_TRUE(
            surface.page(page).footer.text.startsWith(QString::fromStdString("Page " + readerNumber(page) + "|")))
            << page << ": " << surface.page(page).footer.text.toStdString();
        EXPECT_TRUE(
            surface.page(page).header.text.startsWith(QString::fromStdString("Page " + readerNumber(page) + "|Draft|")))
            << page << ": " << surface.page(page).header.text.toStdString();
    }

    // The contents and the index give the number printed on the page that holds the class.
    const int albumPage = surface.FindText(QStringLiteral("Class Name: Album"), 1);
    // The page must be found before it is used, as the expected contents entry is computed from
    // it.
    ASSERT_GT(albumPage, 0);
    ASSERT_FALSE(engine.contentsEntries().empty());
    EXPECT_EQ(engine.contentsEntries().front(), "QuillmarkGallery (1.0)\tAlbum\t" + readerNumber(albumPage));
    const auto &rows = preview.lvwMembers.rows();
    // The row is looked up by name because its place in the list is not part of this test.
    const auto album = std::find_if(rows.begin(), rows.end(), [](const auto &r) { return r.name == "Album"; });
    ASSERT_NE(album, rows.end());
    EXPECT_EQ(album->page, readerNumber(albumPage));
    EXPECT_EQ(qm::output::run().CoverSheetPages, 0); // nothing of the run's numbering outlives it
    EXPECT_TRUE(reports.empty()) << reports.front().stage;
}

// The chapter starts on surface page 1 without a cover and on page 2 with one. Only the middle row
// shifts the numbers, since there a cover exists and is not counted.
INSTANTIATE_TEST_SUITE_P(Numbering, CoverPageNumbers,
                         ::testing::Values(CoverNumbering{"without_cover", false, false, 1, 0},
                                           CoverNumbering{"cover_left_out", true, false, 2, 1},
                                           CoverNumbering{"cover_counted_when_the_options_say_so", true, true, 2, 0}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(DocumentRun, ACoverSheetOfSeveralPagesLeavesThemAllUndressedAndUncounted) {
    QTemporaryDir folder;
    const std::string cover = folder.filePath(QStringLiteral("cover.txt")).toStdString();
    {
        std::ofstream out(cover, std::ios::binary);
        // 150 lines are more than one page holds, which the check for at least two cover pages
        // confirms. The block around the stream closes the file before the run opens it.
        for (int line = 0; line < 150; ++line) out << "Line " << line << "\r\n";
    }
    Options().CoverSheetFileName = cover;
    Options().PrintToc = false;
    engine.ProcessObjects(nodes, true, {Gallery});

    int coverPages = 0;
    // The cover's pages are counted from the surface by their first text, so the test does not
    // depend on how many lines fit on a page. The chapter's first page begins with "Name:" and
    // ends the count.
    while (
        coverPages < surface.PageCount() &&
        qm::surface::testing::textRuns(surface.page(coverPages + 1)).front().text.startsWith(QStringLiteral("Line ")))
        ++coverPages;
    ASSERT_GE(coverPages, 2);
    for (int page = 1; page <= coverPages; ++page) {
        EXPECT_EQ(surface.page(page).header.text, QString()) << page;
        EXPECT_EQ(surface.page(page).footer.text, QString()) << page;
    }
    // The first page after the cover reads as page 1 however many pages the cover took. This test
    // sets no footer codes of its own.
    EXPECT_TRUE(surface.page(coverPages + 1).footer.text.startsWith(QStringLiteral("Page 1|")))
        << surface.page(coverPages + 1).footer.text.toStdString();
}

// ---- Cancellation and failures ----

TEST_F(DocumentRun, ACancelDuringTheFirstComponentStopsTheWalkButNotTheContents) {
    // The callback stands in for a click at a known moment: when the second progress line shows
    // "Albums", the class after Album. The run must then write neither the next class nor the
    // second file.
    preview.progress.changed = [this] {
        if (preview.progress.lines[1] == "Albums") qm::output::run().CancelRequested = qm::output::CancelFlagSet;
    };
    engine.ProcessObjects(nodes, true, {Gallery, Prototypes});

    EXPECT_TRUE(has("Class Name: Album"));
    EXPECT_FALSE(has("Class Name: Gallery"));
    EXPECT_FALSE(has("Name: Prototypes (1.2)"));
    // The contents still run; their title is a paragraph, which a cancelled run does not write,
    // but their table lists the classes written.
    ASSERT_EQ(engine.contentsEntries().size(), 2u);
    const std::vector<std::string> lines = documentLines();
    // A row of the table is indented by four blanks and followed by dots. Only its beginning is
    // compared, so the page number does not matter.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::string &line) { return line.rfind("    Albums....", 0) == 0; }));
    expectRunStateBack();
}

TEST_F(DocumentRun, AFailureThatEndsTheRunPutsEveryPieceOfStateBack) {
    qm::typelib::TypeInfoService otherService;
    // A second engine on a service of its own, for which this run fails with error 91 instead of
    // writing the gallery.
    qm::engine::clsPrint withoutWindow(otherService);
    // The name is set so that its clearing can be seen; the failure must put it back just as a
    // finished run does.
    qm::output::run().ExportFileName = "/tmp/never.pdf";
    withoutWindow.ProcessObjects(nodes, true, {Gallery});
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].procedure, "ProcessObjects");
    EXPECT_EQ(reports[0].number, 91);
    // Checked item by item on the shared run state alone, as expectRunStateBack would look at the
    // fixture's preview too.
    EXPECT_FALSE(qm::output::run().PrintingInProgress);
    EXPECT_EQ(qm::output::run().ExportFileName, "");
    EXPECT_EQ(qm::output::run().CancelRequested, 0);
}

// ---- Exports ----

struct ExportCase {
    const char *name;
    std::int32_t format;
    std::string fileName;
    // Given apart from the file name asked for, because some formats write under another name or
    // into a folder.
    std::string writtenFile; // the file that must begin with `magic`
    std::string magic;
};

class Exports : public DocumentRun, public ::testing::WithParamInterface<ExportCase> {};

TEST_P(Exports, WriteTheirFile) {
    QTemporaryDir folder;
    Options().ExportFormat = GetParam().format;
    qm::output::run().ExportFileName = folder.filePath(QString::fromStdString(GetParam().fileName)).toStdString();
    engine.ProcessObjects(nodes, true, {Gallery});

    std::ifstream written(folder.filePath(QString::fromStdString(GetParam().writtenFile)).toStdString(),
                          std::ios::binary);
    ASSERT_TRUE(written.is_open()) << GetParam().writtenFile;
    // The buffer is as long as the expected beginning and filled with zeros, so a file shorter
    // than that compares as different.
    std::string start(GetParam().magic.size(), '\0');
    written.read(start.data(), static_cast<std::streamsize>(start.size()));
    EXPECT_EQ(start, GetParam().magic);
    // An export that succeeds tells the user nothing.
    EXPECT_TRUE(messages.empty()) << messages.front().text;
    expectRunStateBack();
}

// Paged HTML asked for as doc.html begins in doc1.html, and a site asked for as "site" becomes a
// folder with index.html in it. The text format has no signature, so the chapter's first line
// serves instead.
INSTANTIATE_TEST_SUITE_P(Formats, Exports,
                         ::testing::Values(ExportCase{"rtf", 4, "doc.rtf", "doc.rtf", "{\\rtf1"},
                                           ExportCase{"pdf", 99, "doc.pdf", "doc.pdf", "%PDF"},
                                           ExportCase{"html", 1, "doc.html", "doc.html", "<!DOCTYPE html>"},
                                           ExportCase{"paged_html", 3, "doc.html", "doc1.html", "<!DOCTYPE html>"},
                                           // A site's folder is made by the run, its root page in it.
                                           ExportCase{"site", 10, "site", "site/index.html", "<!DOCTYPE html>"},
                                           ExportCase{"page_layout_html", 11, "doc.html", "doc.html",
                                                      "<!DOCTYPE html>"},
                                           ExportCase{"text", 7, "doc.txt", "doc.txt", "Name: QuillmarkGallery (1.0)"}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(DocumentRun, AnRtfExportCarriesTheComponentInItsPageHeader) {
    const std::string rtf = galleryRtf();
    // The three parts of the header are separated by two tabs; the blank centre leaves only spaces
    // between them, and the class name follows the second tab.
    EXPECT_NE(rtf.find("QuillmarkGallery (1.0) \\tab   \\tab Album"), std::string::npos);
}

TEST_F(DocumentRun, TheRtfHeadersOfIndexAndContentsAreTheirOwn) {
    // As printed: the index names no class, the contents have no header at all.
    Options().PrintIndex = true;
    const std::string rtf = galleryRtf();
    const auto index = rtf.find(" Index}{\\fs"); // the heading, not a parameter of that name
    ASSERT_NE(index, std::string::npos);
    // A section's header stands before its text, so searching backwards from the heading finds the
    // header that applies to it.
    const auto indexHeader = rtf.rfind("{\\header", index);
    ASSERT_NE(indexHeader, std::string::npos);
    // Here the paragraph ends right after the second tab, where a chapter's header has the class
    // name.
    const std::string withoutClass = "QuillmarkGallery (1.0) \\tab   \\tab \\par";
    // Were the name missing after the header, compare would get a position past the end and throw,
    // which also fails the test.
    EXPECT_EQ(rtf.compare(rtf.find("QuillmarkGallery", indexHeader), withoutClass.size(), withoutClass), 0)
        << rtf.substr(indexHeader, 200);
    const auto contents = rtf.find("Table of Contents");
    ASSERT_NE(contents, std::string::npos);
    // The last section mark before the title opens the section of the contents, and the first
    // header after it must be the empty one.
    const auto lastSection = rtf.rfind("\\sectd", contents);
    const std::string emptyHeader = "{\\header\\pard\\plain\\fs2\\par}";
    EXPECT_EQ(rtf.compare(rtf.find("{\\header", lastSection), emptyHeader.size(), emptyHeader), 0)
        << rtf.substr(lastSection, 400);
}

// Reads in binary mode so that the bytes can be compared exactly. A file that cannot be opened
// gives an empty string and no error.
std::string fileBytes(const std::string &path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// An export file that is a library of the run would be overwritten by its own documentation:
// the run is refused with the reason, before anything is shown or written.
TEST_F(DocumentRun, AnExportOverALibraryOfTheRunIsRefused) {
    QTemporaryDir folder;
    const std::string library = folder.filePath(QStringLiteral("lib.tlb")).toStdString();
    // The run works on a copy, so the example library is not at stake if the refusal fails.
    std::ofstream(library, std::ios::binary) << fileBytes(Gallery);
    Options().ExportFormat = 4;
    qm::output::run().ExportFileName = library;
    // The same path is both input and export target, and the check must come before the export
    // opens the file, since opening it for writing would empty it.
    engine.ProcessObjects(nodes, true, {library});

    EXPECT_TRUE(toldUser("Cannot write " + library + ": it would overwrite " + library +
                         ", an input of this run. "
                         "Nothing was exported."));
    // The library must be unchanged byte for byte, not merely still there.
    EXPECT_EQ(fileBytes(library), fileBytes(Gallery));
    EXPECT_TRUE(documentLines().empty());
    expectRunStateBack();
}

// Cut 16 bytes short, the gallery loses the members of its event interface; the chapter is still
// written, and the run ends by telling the user what is missing.
TEST_F(DocumentRun, PartsOfALibraryThatCouldNotBeReadAreToldAtTheEnd) {
    QTemporaryDir folder;
    const std::string whole = fileBytes(Gallery);
    const std::string cut = folder.filePath(QStringLiteral("cut.tlb")).toStdString();
    // The file is shortened at the end only, so the library still opens and its name and classes
    // can be read.
    std::ofstream(cut, std::ios::binary) << whole.substr(0, whole.size() - 16);
    engine.ProcessObjects(nodes, true, {cut});

    EXPECT_TRUE(has("Name: QuillmarkGallery (1.0)"));
    ASSERT_FALSE(messages.empty());
    // The warning has to be the last message, as it sums up what was found missing during the
    // whole run.
    EXPECT_EQ(messages.back().icon, qm::MessageIcon::Warning);
    EXPECT_EQ(messages.back().text,
              "Parts of the type libraries could not be read and are missing from the document:\n\n" + cut +
                  ": type info 9 (GalleryEvents): 4 members: member tables past the end of the file; its members are "
                  "left out");
    // The messages are cleared and the same engine runs again on the whole library, so a warning
    // kept from the first run would show up here.
    messages.clear();
    engine.ProcessObjects(nodes, true, {Gallery});
    EXPECT_TRUE(messages.empty()) << "warnings of an earlier run are told again";
}

} // namespace
