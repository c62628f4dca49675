/*
 * These tests compose a short document on a Surface, export it into a temporary folder and read
 * the files back. An export runs inside EndDocument, so the file and format have to be set before
 * that call, though they may be set after the pages are written. PDF is the exception: EndDocument
 * leaves that format alone, and ConvertToPdf is called afterwards on the finished pages. The two
 * paths also fail differently: EndDocument reports through the surface's error handler and
 * ErrorCode, while ConvertToPdf throws a Failure. The full-disk tests lower the process's file
 * size limit for the span of the export only.
 */
#include <qm/Failure.h>
#include <qm/surface/HtmlWriter.h>
#include <qm/surface/Surface.h>

#include <gtest/gtest.h>

#include "FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace qm::surface {
namespace {

// Gives an empty string when the file cannot be opened, so a missing file and an empty one look
// the same here; tests that care about the difference also list the folder.
QString readAll(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

class Export : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test writes to a
        // path built from an invalid folder.
        ASSERT_TRUE(folder.isValid());
        // The name keeps its .html ending in the format tables, even for RTF and plain text: the
        // format number decides what is written, not the suffix.
        file = folder.filePath(QStringLiteral("doc.html"));
        surface.setFont(TextFont{QStringLiteral("DejaVu Sans"), 10});
    }
    // Two pages: "Alpha" on the first, "Beta" on the second.
    void writeTwoPages() {
        surface.StartDocument();
        surface.ParagraphText(QStringLiteral("Alpha"));
        surface.BreakPage();
        surface.ParagraphText(QStringLiteral("Beta"));
        surface.EndDocument();
    }
    // Sorted by name, so that it can be compared directly with the expected lists. Hidden files
    // are left out; the full-disk tests list the folder themselves to include them.
    QStringList filesWritten() const { return QDir(folder.path()).entryList(QDir::Files, QDir::Name); }

    QTemporaryDir folder;
    QString file;
    Surface surface;
};

struct FormatCase {
    const char *name;
    // A plain int rather than a named format, because the table also passes 7, which none of the
    // named formats covers.
    int format;
    QStringList files;     // what the folder holds afterwards
    const char *fileStart; // how the first of them begins; "" for no check
};

TEST_F(Export, EachFormatWritesItsFilesAtEndDocument) {
    const FormatCase cases[] = {
        {"rtf", ExportRtf, {QStringLiteral("doc.html")}, "{\\rtf1"},
        {"plain html", ExportHtmlPlain, {QStringLiteral("doc.html")}, ""},
        {"hidden plain html", ExportHtmlPlainHidden, {QStringLiteral("doc.html")}, ""},
        // The named file is the way in to the page files.
        {"paged html",
         ExportHtmlPaged,
         {QStringLiteral("doc.html"), QStringLiteral("doc1.html"), QStringLiteral("doc2.html")},
         ""},
        {"hidden paged html",
         ExportHtmlPagedHidden,
         {QStringLiteral("doc.html"), QStringLiteral("doc1.html"), QStringLiteral("doc2.html")},
         ""},
        {"pdf, left to ConvertToPdf", ExportPdf, {}, ""},
        {"any other number, plain text", 7, {QStringLiteral("doc.html")}, "Alpha"},
    };
    for (const FormatCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The surface and folder serve all the cases, so files of the case before must go first;
        // otherwise the PDF case, which expects an empty folder, would see the paged HTML files.
        for (const QString &name : filesWritten()) QFile::remove(folder.filePath(name));
        surface.setExportFile(file);
        surface.setExportFormat(c.format);
        writeTwoPages();
        EXPECT_EQ(filesWritten(), c.files);
        // The PDF case ends here: it has no file to read, and front() on an empty list is not
        // allowed.
        if (c.files.isEmpty()) continue;
        const QString first = readAll(folder.filePath(c.files.front()));
        // Every string starts with "", so the cases without a fixed beginning pass this check
        // unconditionally.
        EXPECT_TRUE(first.startsWith(QString::fromUtf8(c.fileStart))) << first.left(40).toStdString();
        // The files are joined before the search because paged HTML spreads the two words over
        // doc1.html and doc2.html, while the other formats hold both in one file.
        QString everything;
        for (const QString &name : c.files) everything += readAll(folder.filePath(name));
        EXPECT_TRUE(everything.contains(u"Alpha") && everything.contains(u"Beta"));
    }
}

TEST_F(Export, PagedHtmlPutsEachPageInItsOwnFile) {
    surface.setExportFile(file);
    surface.setExportFormat(ExportHtmlPaged);
    writeTwoPages();
    // The page number goes before the suffix: doc.html gives doc1.html for page 1 and doc2.html
    // for page 2.
    const QString page1 = readAll(pagedHtmlFileName(file, 1));
    const QString page2 = readAll(pagedHtmlFileName(file, 2));
    EXPECT_TRUE(page1.contains(u"Alpha") && !page1.contains(u"Beta"));
    EXPECT_TRUE(page2.contains(u"Beta") && !page2.contains(u"Alpha"));
}

TEST_F(Export, NavigationBarsAreTheSurfaces) {
    // Index 0 is the top bar and 1 the bottom one. The two %d take the page number and the page
    // count, so page 2 of this document reads "TOPBAR 2 of 2".
    surface.setExportHtmlNavigation(0, QStringLiteral("<p>TOPBAR %d of %d</p>"));
    surface.setExportHtmlNavigation(1, QString());
    // An index other than 0 or 1 is dropped without an error, and reading it back gives an empty
    // string.
    surface.setExportHtmlNavigation(5, QStringLiteral("ignored"));
    EXPECT_EQ(surface.ExportHtmlNavigation(5), QString());
    surface.setExportFile(file);
    surface.setExportFormat(ExportHtmlPaged);
    writeTwoPages();
    const QString page2 = readAll(pagedHtmlFileName(file, 2));
    EXPECT_TRUE(page2.contains(u"TOPBAR 2 of 2"));
    EXPECT_EQ(page2.count(u"TOPBAR"), 1); // the bottom bar was emptied
}

TEST(ExportDefaults, NavigationStartsWithTheRunsBars) {
    Surface surface;
    EXPECT_EQ(surface.ExportHtmlNavigation(0), defaultHtmlNavigation(HtmlNavigation::Top));
    EXPECT_EQ(surface.ExportHtmlNavigation(1), defaultHtmlNavigation(HtmlNavigation::Bottom));
}

TEST_F(Export, RtfHeaderIsTakenAsEachPageEnds) {
    surface.StartDocument();
    surface.ParagraphText(QStringLiteral("Alpha"));
    // Set after the page's text: it still belongs to page 1, which has not ended yet.
    surface.setExportRtfHeader(QStringLiteral("{\\rtf1 FirstHeader\\par }"));
    surface.BreakPage();
    surface.setExportRtfHeader(QStringLiteral("{\\rtf1 SecondHeader\\par }"));
    surface.ParagraphText(QStringLiteral("Beta"));
    surface.BreakPage();
    // No header is set for page 3, so it keeps the one in force since page 2. EndDocument is what
    // ends this page and takes its header.
    surface.ParagraphText(QStringLiteral("Gamma"));
    surface.setExportFile(folder.filePath(QStringLiteral("doc.rtf")));
    surface.setExportFormat(ExportRtf);
    surface.EndDocument();
    EXPECT_EQ(surface.pageRtfHeader(1), QStringLiteral("{\\rtf1 FirstHeader\\par }"));
    EXPECT_EQ(surface.pageRtfHeader(2), QStringLiteral("{\\rtf1 SecondHeader\\par }"));
    EXPECT_EQ(surface.pageRtfHeader(3), QStringLiteral("{\\rtf1 SecondHeader\\par }"));
    // Asking for a page past the last gives an empty header, not an error.
    EXPECT_EQ(surface.pageRtfHeader(4), QString());
    const QString rtf = readAll(folder.filePath(QStringLiteral("doc.rtf")));
    EXPECT_TRUE(rtf.contains(u"FirstHeader"));
    EXPECT_TRUE(rtf.contains(u"SecondHeader"));
}

TEST_F(Export, NoExportFileWritesNothing) {
    int raised = 0;
    surface.setErrorHandler([&] { ++raised; });
    // An export set up and then its file emptied: no export, rather than a file that cannot be
    // written.
    surface.setExportFile(file);
    surface.setExportFormat(ExportRtf);
    surface.setExportFile(QString());
    writeTwoPages();
    EXPECT_TRUE(filesWritten().isEmpty());
    EXPECT_EQ(raised, 0);
    EXPECT_EQ(surface.ErrorCode(), 0);
}

TEST_F(Export, UnwritableFileRaisesTheErrorEvent) {
    int raised = 0;
    surface.setErrorHandler([&] { ++raised; });
    // The parent folder does not exist and the export does not create it, so opening the file
    // fails.
    const QString missing = folder.filePath(QStringLiteral("no-such-folder/doc.rtf"));
    surface.setExportFile(missing);
    surface.setExportFormat(ExportRtf);
    writeTwoPages();
    // Exactly one event for the whole export, although the document has two pages.
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(surface.ErrorCode(), ExportWriteFailed);
    EXPECT_TRUE(surface.ErrorDescription().contains(missing));
}

TEST_F(Export, ConvertToPdfWritesTheFinishedPages) {
    // No export file is set, so EndDocument writes nothing and the PDF can only come from
    // ConvertToPdf.
    writeTwoPages();
    const QString pdf = folder.filePath(QStringLiteral("doc.pdf"));
    ConvertToPdf(surface, pdf);
    EXPECT_TRUE(readAll(pdf).startsWith(u"%PDF"));
}

struct ConversionFailure {
    const char *name;
    bool writePages;
    QString path;
    const char *messagePart;
};

TEST_F(Export, ConvertToPdfRaisesWhenItCannotConvert) {
    const ConversionFailure cases[] = {
        {"no pages", false, folder.filePath(QStringLiteral("empty.pdf")), "no pages"},
        {"unwritable file", true, folder.filePath(QStringLiteral("missing/doc.pdf")), "No such file or directory"},
    };
    for (const ConversionFailure &c : cases) {
        SCOPED_TRACE(c.name);
        // A new surface for each case, so that the "no pages" case has none left from another.
        Surface fresh;
        if (c.writePages) {
            fresh.StartDocument();
            fresh.ParagraphText(QStringLiteral("Alpha"));
            fresh.EndDocument();
        }
        try {
            ConvertToPdf(fresh, c.path);
            // Reached only when ConvertToPdf returns normally; ADD_FAILURE records the failure
            // without throwing, so the handler below does not run.
            ADD_FAILURE() << "no failure raised";
        } catch (const Failure &failure) {
            EXPECT_NE(failure.description().find(c.messagePart), std::string::npos) << failure.description();
            EXPECT_NE(failure.number(), 0);
        }
        EXPECT_FALSE(QFile::exists(c.path));
    }
}

// A page of text long enough that its export passes a small file size limit in every format.
void writeFullPage(Surface &surface, const QString &word) {
    // Thirty paragraphs of "Beta" and its 57 further characters make 30 x 61 = 1830 characters,
    // past the 1024-byte limit even as plain text without markup.
    for (int i = 0; i < 30; ++i)
        surface.ParagraphText(word + QStringLiteral(" runs on with enough words to fill a good part of a line."));
}

struct FullDiskCase {
    const char *name;
    int format;
    // For paged HTML only the page files are listed, so the folder check also requires that a
    // failed export leaves no new doc.html.
    QStringList files; // the files of the export, each holding an earlier export
};

// With the disk full, the earlier export stays whole and the Error event says why; no
// temporary is left beside it. Paged HTML replaces no page when any cannot be written.
TEST_F(Export, AFullDiskKeepsTheEarlierExportInEveryFormat) {
    const FullDiskCase cases[] = {
        {"rtf", ExportRtf, {QStringLiteral("doc.html")}},
        {"plain html", ExportHtmlPlain, {QStringLiteral("doc.html")}},
        {"paged html", ExportHtmlPaged, {QStringLiteral("doc1.html"), QStringLiteral("doc2.html")}},
        {"plain text", 7, {QStringLiteral("doc.html")}},
    };
    for (const FullDiskCase &c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString &name : c.files) {
            // Goes out of scope at the end of each round, which flushes and closes the file before
            // the export tries to replace it.
            QFile earlier(folder.filePath(name));
            ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
            earlier.write("earlier");
        }
        int raised = 0;
        surface.setErrorHandler([&] { ++raised; });
        surface.setExportFile(file);
        surface.setExportFormat(c.format);
        {
            // The limit applies to each file, not to their sum. The inner block lifts it before
            // the checks below run.
            const qm::testing::FileSizeLimit full(1024);
            // The first page fits and the second does not: paged HTML must keep both.
            surface.StartDocument();
            surface.ParagraphText(QStringLiteral("Alpha"));
            surface.BreakPage();
            writeFullPage(surface, QStringLiteral("Beta"));
            surface.EndDocument();
        }
        EXPECT_EQ(raised, 1);
        // "File too large" is the system's text for EFBIG, which shows that the limit caused the
        // failure and not, say, a bad path.
        EXPECT_TRUE(surface.ErrorDescription().endsWith(QStringLiteral("File too large")))
            << surface.ErrorDescription().toStdString();
        for (const QString &name : c.files)
            EXPECT_EQ(readAll(folder.filePath(name)), QStringLiteral("earlier")) << name.toStdString();
        // Hidden files are included here so that a leftover temporary whose name begins with a dot
        // is noticed too.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), c.files);
        for (const QString &name : c.files) QFile::remove(folder.filePath(name));
    }
}

TEST_F(Export, AFullDiskKeepsTheEarlierPdf) {
    surface.StartDocument();
    writeFullPage(surface, QStringLiteral("Alpha"));
    surface.EndDocument();
    const QString pdf = folder.filePath(QStringLiteral("doc.pdf"));
    QFile earlier(pdf);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier");
    // Closed by hand because the object lives until the end of the test; without this the word
    // could still sit in its buffer during the conversion.
    earlier.close();
    try {
        // Declared inside the try block, so unwinding restores the old limit before the handler
        // runs.
        const qm::testing::FileSizeLimit full(4096);
        ConvertToPdf(surface, pdf);
        ADD_FAILURE() << "no failure raised";
    } catch (const Failure &failure) {
        EXPECT_EQ(failure.description(), "Cannot write the PDF file '" + pdf.toStdString() + "': File too large");
    }
    EXPECT_EQ(readAll(pdf), QStringLiteral("earlier"));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("doc.pdf")});
}

// What a terminal would obey is not written: `cat` of the export must not clear the screen.
TEST_F(Export, TheTextExportDropsControlCharacters) {
    // Only the control character itself goes, not what follows it: ESC [2J leaves "[2J". The
    // delete row splits its literal because "\x7Fete" would read the first e as another hex digit.
    const struct {
        const char *name;
        QString text;
        QString written;
    } rows[] = {
        {"escape sequence", QStringLiteral("Clears\x1B[2J the screen"), QStringLiteral("Clears[2J the screen")},
        {"bell and backspace", QStringLiteral("Bell\x07 and\x08 back"), QStringLiteral("Bell and back")},
        {"eight-bit control sequence", QStringLiteral("Eight\u009B2J bit"), QStringLiteral("Eight2J bit")},
        {"delete",
         QStringLiteral("Del\x7F"
                        "ete"),
         QStringLiteral("Delete")},
        {"form feed, the page break", QStringLiteral("Form\ffeed"), QStringLiteral("Formfeed")},
        {"tab", QStringLiteral("Tab\tstays"), QStringLiteral("Tab\tstays")},
        {"text beyond ASCII", QStringLiteral("Caf\u00E9 \u00BB"), QStringLiteral("Caf\u00E9 \u00BB")},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        Surface fresh;
        fresh.setFont(TextFont{QStringLiteral("DejaVu Sans"), 10});
        fresh.setExportFile(file);
        fresh.setExportFormat(7);
        fresh.StartDocument();
        fresh.ParagraphText(row.text);
        fresh.EndDocument();
        // Trimming removes the line ends the export puts around the text. It would also hide a tab
        // or form feed at either end, so the rows keep theirs in the middle.
        EXPECT_EQ(readAll(file).trimmed(), row.written);
    }
}

} // namespace
} // namespace qm::surface
