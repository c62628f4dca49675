// Whole document runs on a real surface: the order of cover sheet, chapters and contents; the
// ticked nodes of a component tree read from a registry of the test's own; cover sheets of every
// kind; cancellation during a chapter; a failure that ends the run; and an export in each format.

#include "DocumentFixture.h"

#include "../catalogue/TempRegistry.h"
#include "Catalogue.h"
#include "ComponentTree.h"
#include "RowName.h"

#include "qm/registry/Registry.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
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

class DocumentRun : public qm::engine::testing::DocumentFixture {
protected:
    void SetUp() override
    {
        DocumentFixture::SetUp();
        Options.PrintToc = true;
        Options.PrintIndex = false;
        Options.CoverSheetFileName = " ";
        Options.ViewExportedFile = false;
        qm::ui::LoadComponentTree(nodes);
    }

    // Where each of the texts first appears among the document's lines; -1 when it does not.
    std::vector<long> positions(const std::vector<std::string> &texts) const
    {
        const std::vector<std::string> lines = documentLines();
        std::vector<long> found;
        for (const std::string &text : texts) {
            const auto at = std::find(lines.begin(), lines.end(), text);
            found.push_back(at == lines.end() ? -1 : at - lines.begin());
        }
        return found;
    }
    bool has(const std::string &line) const { return positions({line}).front() >= 0; }
    bool toldUser(const std::string &fragment) const
    {
        return std::any_of(messages.begin(), messages.end(),
                           [&](const qm::UserMessage &message) { return message.text.find(fragment) != std::string::npos; });
    }
    void expectRunStateBack() const
    {
        EXPECT_FALSE(qm::output::PrintingInProgress);
        EXPECT_EQ(qm::output::CancelRequested, 0);
        EXPECT_EQ(qm::output::ExportFileName, "");
        EXPECT_EQ(preview.closeCaption, "Close");
        EXPECT_TRUE(preview.printEnabled);
        EXPECT_FALSE(preview.progress.loaded);
        EXPECT_EQ(preview.mousePointer, 0);
    }

    qm::ui::ComponentNodes nodes;
};

TEST_F(DocumentRun, AFileGivesItsChapterThenTheContents)
{
    Options.PrintIndex = true;
    engine.ProcessObjects(nodes, true, {Gallery});

    const std::vector<long> at = positions({"Name: QuillmarkGallery (1.0)", "Enums", "Types", "Class Name: Album",
                                            "Class Name: Gallery", "Index", "Table of Contents"});
    for (std::size_t i = 0; i < at.size(); ++i) ASSERT_GE(at[i], 0) << "missing text " << i;
    EXPECT_TRUE(std::is_sorted(at.begin(), at.end()));
    EXPECT_EQ(engine.contentsEntries().size(), 5u);
    EXPECT_EQ(engine.contentsEntries().front().rfind("QuillmarkGallery (1.0)\tAlbum\t", 0), 0u);
    EXPECT_TRUE(reports.empty()) << reports.front().stage;
    expectRunStateBack();
}

TEST_F(DocumentRun, NothingTickedGivesTheContentsTitleAlone)
{
    engine.ProcessObjects(nodes, true);
    EXPECT_EQ(documentLines(), std::vector<std::string>{"Table of Contents"});
    Options.PrintToc = false;
    engine.ProcessObjects(nodes, true);
    EXPECT_TRUE(documentLines().empty());
}

TEST_F(DocumentRun, TickedNodesAreDocumentedInTreeOrderAndMissingFilesAreNamed)
{
    qm::testing::TempRegistry registry;
    registry.put(Root::ClassesRoot, "TypeLib\\{7E571000-0000-4000-8000-000000000000}\\1.0", "", Value::string("Gallery"));
    registry.put(Root::ClassesRoot, "TypeLib\\{7E571000-0000-4000-8000-000000000000}\\1.0\\0\\win32", "",
                 Value::string(Gallery));
    registry.put(Root::ClassesRoot, "TypeLib\\{7E570100-0000-4000-8000-000000000000}\\1.2", "", Value::string("Prototypes"));
    registry.put(Root::ClassesRoot, "TypeLib\\{7E570100-0000-4000-8000-000000000000}\\1.2\\0\\win32", "",
                 Value::string(Prototypes));
    const std::string server = "/opt/app/server.exe /automation";
    registry.put(Root::ClassesRoot, "CLSID\\{7E57FFFF-0000-4000-8000-000000000000}", "", Value::string("A Control"));
    registry.putKey(Root::ClassesRoot, "CLSID\\{7E57FFFF-0000-4000-8000-000000000000}\\Control");
    registry.put(Root::ClassesRoot, "CLSID\\{7E57FFFF-0000-4000-8000-000000000000}\\LocalServer32", "",
                 Value::string(server));
    qm::ui::LoadComponentTree(nodes);
    for (const char *branch : {"Controls", "TypeLibraries"}) qm::ui::ExpandNode(nodes, *nodes.Item(branch));
    nodes.forEach([](qm::ui::ComponentNode &node) { node.checked = node.parent != nullptr; });

    engine.ProcessObjects(nodes, true);

    EXPECT_TRUE(toldUser(server + " - does not exist."));
    const std::vector<long> at = positions({"Name: QuillmarkGallery (1.0)", "Name: Prototypes (1.2)"});
    ASSERT_GE(at[0], 0);
    ASSERT_GE(at[1], 0);
    EXPECT_LT(at[0], at[1]); // "Gallery" sorts before "Prototypes"
    expectRunStateBack();

    nodes.Item("TypeLibraries.1")->checked = false; // the rows follow the registry's key order
    nodes.Item("TypeLibraries.2")->checked = false;
    engine.ProcessObjects(nodes, true);
    EXPECT_FALSE(has("Name: QuillmarkGallery (1.0)"));
    EXPECT_FALSE(has("Name: Prototypes (1.2)"));
}

TEST_F(DocumentRun, AFileThatDoesNotOpenIsNamedAndTheRunGoesOn)
{
    const std::string broken = QM_FIXTURE_DIR "/typelib/README.md";
    engine.ProcessObjects(nodes, true, {broken, Gallery});
    EXPECT_TRUE(toldUser("Failed to get type library information for file: '" + broken + "'"));
    EXPECT_TRUE(toldUser("Failure to process file '" + broken + "'. Error= "));
    EXPECT_TRUE(has("Name: QuillmarkGallery (1.0)"));
    EXPECT_TRUE(has("Table of Contents"));
}

// ---- Cover sheets ----

struct CoverSheet {
    const char *name;
    std::string fileName; // in the test's folder; "" keeps the name as it is
    std::string content;  // nothing is written when empty
    std::vector<std::string> expectedLines;
    std::string message; // a fragment of what the user is told, or ""
};

class CoverSheets : public DocumentRun, public ::testing::WithParamInterface<CoverSheet> {};

TEST_P(CoverSheets, FillThePageBeforeTheBody)
{
    QTemporaryDir folder;
    const CoverSheet &cover = GetParam();
    std::string path = cover.fileName;
    if (path.rfind("http:", 0) != 0) path = folder.filePath(QString::fromStdString(cover.fileName)).toStdString();
    if (!cover.content.empty()) std::ofstream(path, std::ios::binary) << cover.content;
    setenv("QM_COVER_AUTHOR", "Ada", 1);
    Options.CoverSheetFileName = path;
    Options.PageBorder = 4;
    Options.PrintToc = false;

    engine.ProcessObjects(nodes, true, {Gallery});

    ASSERT_GE(surface.PageCount(), 2);
    EXPECT_EQ(surface.page(1).border, 0);
    EXPECT_EQ(surface.page(2).border, 4);
    std::vector<std::string> coverLines;
    for (const qm::surface::TextRun &run : qm::surface::testing::textRuns(surface.page(1)))
        coverLines.push_back(run.text.toStdString());
    EXPECT_EQ(coverLines, cover.expectedLines);
    if (cover.message.empty())
        EXPECT_TRUE(messages.empty()) << messages.front().text;
    else
        EXPECT_TRUE(toldUser(cover.message));
    EXPECT_EQ(qm::surface::testing::textRuns(surface.page(2)).front().text, QStringLiteral("Name: QuillmarkGallery (1.0)"));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, CoverSheets,
    ::testing::Values(
        CoverSheet{"text_lines", "cover.txt", "Reference\r\nby %QM_COVER_AUTHOR%", {"Reference", "by Ada"}, ""},
        CoverSheet{"rtf", "cover.RTF", "{\\rtf1\\ansi{\\b Bold} plain\\par}", {"Bold", " plain"}, ""},
        CoverSheet{"web_address", "http://example.com/cover.rtf", "", {}, ""},
        CoverSheet{"other_kind", "cover.doc", "words", {}, ""},
        CoverSheet{"missing_text", "missing.txt", "", {}, "Failure to render the Coversheet file. Error = 53 - "}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(DocumentRun, TodayInACoverSheetBecomesTheDateAndTime)
{
    QTemporaryDir folder;
    const std::string path = folder.filePath(QStringLiteral("cover.txt")).toStdString();
    std::ofstream(path) << "Printed <TODAY>";
    Options.CoverSheetFileName = path;
    engine.ProcessObjects(nodes, true);
    const QString text = qm::surface::testing::textRuns(surface.page(1)).front().text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("Printed "))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("TODAY"), Qt::CaseInsensitive));
    EXPECT_TRUE(text.contains(QString::number(QDate::currentDate().year() % 100)));
}

// ---- Cancellation and failures ----

TEST_F(DocumentRun, ACancelDuringTheFirstComponentStopsTheWalkButNotTheContents)
{
    preview.progress.changed = [this] {
        if (preview.progress.lines[1] == "Albums") qm::output::CancelRequested = qm::output::CancelFlagSet;
    };
    engine.ProcessObjects(nodes, true, {Gallery, Prototypes});

    EXPECT_TRUE(has("Class Name: Album"));
    EXPECT_FALSE(has("Class Name: Gallery"));
    EXPECT_FALSE(has("Name: Prototypes (1.2)"));
    // The contents still run; their title is a paragraph, which a cancelled run does not write,
    // but their table lists the classes written.
    ASSERT_EQ(engine.contentsEntries().size(), 2u);
    const std::vector<std::string> lines = documentLines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string &line) {
        return line.rfind("    Albums....", 0) == 0;
    }));
    expectRunStateBack();
}

TEST_F(DocumentRun, AFailureThatEndsTheRunPutsEveryPieceOfStateBack)
{
    qm::typelib::TypeInfoService otherService;
    qm::engine::clsPrint withoutWindow(otherService);
    qm::output::ExportFileName = "/tmp/never.pdf";
    withoutWindow.ProcessObjects(nodes, true, {Gallery});
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].procedure, "ProcessObjects");
    EXPECT_EQ(reports[0].number, 91);
    EXPECT_FALSE(qm::output::PrintingInProgress);
    EXPECT_EQ(qm::output::ExportFileName, "");
    EXPECT_EQ(qm::output::CancelRequested, 0);
}

// ---- Exports ----

struct ExportCase {
    const char *name;
    std::int32_t format;
    std::string fileName;
    std::string writtenFile; // the file that must begin with `magic`
    std::string magic;
};

class Exports : public DocumentRun, public ::testing::WithParamInterface<ExportCase> {};

TEST_P(Exports, WriteTheirFile)
{
    QTemporaryDir folder;
    Options.ExportFormat = GetParam().format;
    qm::output::ExportFileName = folder.filePath(QString::fromStdString(GetParam().fileName)).toStdString();
    engine.ProcessObjects(nodes, true, {Gallery});

    std::ifstream written(folder.filePath(QString::fromStdString(GetParam().writtenFile)).toStdString(), std::ios::binary);
    ASSERT_TRUE(written.is_open()) << GetParam().writtenFile;
    std::string start(GetParam().magic.size(), '\0');
    written.read(start.data(), static_cast<std::streamsize>(start.size()));
    EXPECT_EQ(start, GetParam().magic);
    EXPECT_TRUE(messages.empty()) << messages.front().text;
    expectRunStateBack();
}

INSTANTIATE_TEST_SUITE_P(Formats, Exports,
                         ::testing::Values(ExportCase{"rtf", 4, "doc.rtf", "doc.rtf", "{\\rtf1"},
                                           ExportCase{"pdf", 99, "doc.pdf", "doc.pdf", "%PDF"},
                                           ExportCase{"html", 1, "doc.html", "doc.html", "<!DOCTYPE html>"},
                                           ExportCase{"paged_html", 3, "doc.html", "doc1.html", "<!DOCTYPE html>"},
                                           ExportCase{"text", 7, "doc.txt", "doc.txt", "Name: QuillmarkGallery (1.0)"}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(DocumentRun, AnRtfExportCarriesTheComponentInItsPageHeader)
{
    QTemporaryDir folder;
    auto &codes = Options.HeaderCodes.Item("Header Codes");
    codes.Left = "{Component Name}";
    codes.Centre = "{Blank}";
    codes.Right = "{Class Name}";
    Options.ExportFormat = 4;
    qm::output::ExportFileName = folder.filePath(QStringLiteral("doc.rtf")).toStdString();
    engine.ProcessObjects(nodes, true, {Gallery});
    std::ifstream file(folder.filePath(QStringLiteral("doc.rtf")).toStdString());
    std::ostringstream text;
    text << file.rdbuf();
    const std::string rtf = text.str();
    EXPECT_NE(rtf.find("QuillmarkGallery (1.0) \\tab   \\tab Album"), std::string::npos);
}

std::string fileBytes(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// An export file that is a library of the run would be overwritten by its own documentation:
// the run is refused with the reason, before anything is shown or written.
TEST_F(DocumentRun, AnExportOverALibraryOfTheRunIsRefused)
{
    QTemporaryDir folder;
    const std::string library = folder.filePath(QStringLiteral("lib.tlb")).toStdString();
    std::ofstream(library, std::ios::binary) << fileBytes(Gallery);
    Options.ExportFormat = 4;
    qm::output::ExportFileName = library;
    engine.ProcessObjects(nodes, true, {library});

    EXPECT_TRUE(toldUser("Cannot write " + library + ": it would overwrite " + library + ", an input of this run. "
                         "Nothing was exported."));
    EXPECT_EQ(fileBytes(library), fileBytes(Gallery));
    EXPECT_TRUE(documentLines().empty());
    expectRunStateBack();
}

// Cut 16 bytes short, the gallery loses the members of its event interface; the chapter is still
// written, and the run ends by telling the user what is missing.
TEST_F(DocumentRun, PartsOfALibraryThatCouldNotBeReadAreToldAtTheEnd)
{
    QTemporaryDir folder;
    const std::string whole = fileBytes(Gallery);
    const std::string cut = folder.filePath(QStringLiteral("cut.tlb")).toStdString();
    std::ofstream(cut, std::ios::binary) << whole.substr(0, whole.size() - 16);
    engine.ProcessObjects(nodes, true, {cut});

    EXPECT_TRUE(has("Name: QuillmarkGallery (1.0)"));
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().icon, qm::MessageIcon::Warning);
    EXPECT_EQ(messages.back().text,
              "Parts of the type libraries could not be read and are missing from the document:\n\n" + cut +
                  ": type info 9 (GalleryEvents): 4 members: member tables past the end of the file; its members are "
                  "left out");
    messages.clear();
    engine.ProcessObjects(nodes, true, {Gallery});
    EXPECT_TRUE(messages.empty()) << "warnings of an earlier run are told again";
}

} // namespace
