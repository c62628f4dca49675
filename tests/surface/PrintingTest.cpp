/*
 * Checks when a Surface sends its pages to a printer, which pages it sends and how it reports a
 * failure. The fixture installs a factory whose printers write a PDF, so a test can count the
 * pages in the file and the printers made. Pages have to be written before PrintDocument, since a
 * surface without any raises the error event. Printing starts either from PrintDocument or, with
 * preview mode off, from EndDocument. The last test covers the page shown in the preview, which is
 * held within the pages that exist.
 */
#include <qm/surface/Surface.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>

namespace qm::surface {
namespace {

// Pages in a PDF that Qt wrote: its page objects are plain dictionaries.
int pdfPageCount(const QString &path) {
    // An unreadable file gives -1, which keeps a print that wrote nothing apart from a PDF with no
    // pages. Latin-1 turns each byte into one character, so compressed data in the file cannot
    // upset the decoding.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return -1;
    const QString text = QString::fromLatin1(file.readAll());
    // The lookahead rejects "/Type /Pages", the node that groups the pages, which would otherwise
    // be counted as one more.
    return static_cast<int>(text.count(QRegularExpression(QStringLiteral("/Type\\s*/Page(?!s)"))));
}

class Printing : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        output = folder.filePath(QStringLiteral("printed.pdf"));
        // Each call makes a new printer and hands its ownership to the surface. The counter lets a
        // test prove that no printer was asked for.
        surface.setPrinterFactory([this] {
            ++printersMade;
            auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(output);
            return printer;
        });
        surface.setErrorHandler([this] { ++errors; });
        surface.setFont(TextFont{QStringLiteral("DejaVu Sans"), 10});
    }
    void writePages(int count) {
        surface.StartDocument();
        for (int i = 1; i <= count; ++i) {
            // StartDocument has already begun page 1, so three pages need only two breaks.
            if (i > 1) surface.BreakPage();
            surface.ParagraphText(QStringLiteral("Page %1").arg(i));
        }
        surface.EndDocument();
    }

    QTemporaryDir folder;
    QString output;
    Surface surface;
    int printersMade = 0;
    int errors = 0;
};

// A requested range and the number of pages that must come out of it.
struct RangeCase {
    const char *name;
    int first;
    int last;
    int pagesPrinted;
};

TEST_F(Printing, PrintsTheRequestedRange) {
    // A last page of 0 means up to the end. For a document of three pages, 2 to 9 is cut to pages
    // 2 and 3, and 0 to 1 starts at page 1.
    const RangeCase cases[] = {
        {"whole document, last 0", 1, 0, 3},
        {"one middle page", 2, 2, 1},
        {"last past the end", 2, 9, 2},
        {"first below 1", 0, 1, 1},
    };
    writePages(3);
    for (const RangeCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, a case that printed nothing would be judged by the file left from the case
        // before it.
        QFile::remove(output);
        EXPECT_TRUE(surface.PrintDocument(false, c.first, c.last));
        EXPECT_EQ(pdfPageCount(output), c.pagesPrinted);
    }
    EXPECT_EQ(errors, 0);
}

TEST_F(Printing, DialogHookChoosesTheRangeOrCancels) {
    writePages(3);
    int asked = 0;
    // The hook receives the range by reference, so what it writes replaces the caller's values:
    // the request for 1 to 0 becomes page 3 alone, and one page is printed.
    surface.setPrintDialogHook([&](int &first, int &last) {
        ++asked;
        first = 3;
        last = 3;
        return true;
    });
    EXPECT_FALSE(QFile::exists(output));
    EXPECT_TRUE(surface.PrintDocument(false, 1, 0));
    EXPECT_EQ(asked, 0) << "no dialog was asked for";
    EXPECT_EQ(pdfPageCount(output), 3);

    EXPECT_TRUE(surface.PrintDocument(true, 1, 0));
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(pdfPageCount(output), 1);

    surface.setPrintDialogHook([](int &, int &) { return false; });
    // The count is kept because two printers have been made by now; only a further one would show
    // that cancelling still printed.
    const int made = printersMade;
    EXPECT_FALSE(surface.PrintDocument(true, 1, 0));
    EXPECT_EQ(printersMade, made) << "a cancelled dialog prints nothing";
    EXPECT_EQ(errors, 0) << "cancelling is not an error";
}

TEST_F(Printing, PreviewModeOffSendsThePagesAtEndDocument) {
    // With preview mode off, the EndDocument inside writePages does the printing. The pages stay
    // in the surface afterwards, as the page count shows.
    surface.setPreviewMode(false);
    writePages(2);
    EXPECT_EQ(printersMade, 1);
    EXPECT_EQ(pdfPageCount(output), 2);
    EXPECT_EQ(surface.PageCount(), 2);
}

TEST_F(Printing, PreviewModeOnKeepsThePages) {
    EXPECT_TRUE(surface.PreviewMode());
    writePages(2);
    EXPECT_EQ(printersMade, 0);
    EXPECT_FALSE(QFile::exists(output));
}

TEST_F(Printing, NothingToPrintRaisesTheErrorEvent) {
    // No document was started, so there are no pages; the call returns false and raises the error
    // event once.
    EXPECT_FALSE(surface.PrintDocument(false, 1, 0));
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(surface.ErrorCode(), PrintFailed);
}

TEST(PrintingWithoutPrinter, RaisesTheErrorEvent) {
    Surface surface;
    // No factory is set here, so the surface depends on the system's printers, and the expected
    // error arises only where there are none.
    if (surface.DeviceCount() > 0) GTEST_SKIP() << "this machine has a printer";
    int errors = 0;
    surface.setErrorHandler([&] { ++errors; });
    surface.StartDocument();
    surface.ParagraphText(QStringLiteral("Alpha"));
    surface.EndDocument();
    EXPECT_FALSE(surface.PrintDocument(false, 1, 0));
    EXPECT_EQ(errors, 1);
    EXPECT_EQ(surface.ErrorCode(), NoPrinterAvailable);
    EXPECT_FALSE(surface.ErrorDescription().isEmpty());
}

struct PreviewPageCase {
    const char *name;
    int pages;
    int set;
    int shown;
};

// A number outside the document is moved to the nearest page: of three pages, 7 shows page 3 and 0
// shows page 1. With no pages at all the result is still 1.
TEST(PreviewPage, StaysWithinThePages) {
    const PreviewPageCase cases[] = {
        {"inside", 3, 2, 2},
        {"past the end", 3, 7, 3},
        {"below 1", 3, 0, 1},
        {"no pages", 0, 4, 1},
    };
    for (const PreviewPageCase &c : cases) {
        SCOPED_TRACE(c.name);
        Surface surface;
        if (c.pages > 0) {
            surface.StartDocument();
            // Counting starts at 1 because StartDocument supplies the first page.
            for (int i = 1; i < c.pages; ++i) surface.BreakPage();
            surface.EndDocument();
        }
        surface.setPreviewPage(c.set);
        EXPECT_EQ(surface.PreviewPage(), c.shown);
    }
}

} // namespace
} // namespace qm::surface
