/*
 * Writes Surface pages to PDF files, printers and images, then reads the results back to compare
 * them with the page model. The fixture builds one two-page document and its PDF, and its tests
 * inspect text, page sizes, fonts and page ranges. Other tests render a page into an image and
 * look for ink at the model's coordinates, or compare the word positions of the two PDF routes,
 * writePdf and printPages. Checks that need a poppler tool are skipped where it is not installed.
 * Model positions are in twips and are multiplied by a scale before they address pixels.
 */
#include "SurfaceTestSupport.h"

#include <qm/surface/Fonts.h>
#include <qm/surface/PageRenderer.h>
#include <qm/surface/Surface.h>

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace qm::surface {
namespace {

using testing::textRuns;

// Runs a poppler tool and returns its standard output; empty when it failed.
QString runTool(const QString &program, const QStringList &arguments) {
    // A timeout of 30 seconds, a failed start and a non-zero exit code all give the same empty
    // string. An empty string also satisfies a check that some text is absent, so callers pair
    // such checks with one for text that must be there.
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0) return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Gives each test a fresh PDF of two pages that differ in size, with a serif, a sans and a mono
// font in use. A fatal assertion in SetUp keeps the test body from running, so the tests can count
// on the file having been written.
class PdfOutput : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        path = folder.filePath(QStringLiteral("surface.pdf"));
        surface.setFont(TextFont{QStringLiteral("Liberation Serif"), 12});
        // Only the header uses the sans font, which makes it the third font that the embedding
        // test expects.
        surface.setHeaderFooterFont(TextFont{QStringLiteral("DejaVu Sans"), 9});
        surface.StartDocument();
        // The header is set after StartDocument and is still expected on page 1, so it must not be
        // fixed at the moment the page begins.
        surface.setHeaderText(QStringLiteral("Quillmark header||right"));
        surface.ParagraphText(QStringLiteral("Function Parse(ByVal Text As String) As Long"));
        surface.DrawLine(surface.MarginLeft(), 3000, surface.PageWidth() - surface.MarginRight(), 3000);
        surface.BreakPage();
        // A smaller second page: the PDF must not give every page the first one's size.
        surface.setPageWidth(10080);
        // The size changes after BreakPage, so it belongs to page 2; page 1 has to keep the
        // geometry it was laid out with.
        surface.setPageHeight(12960);
        surface.setFontName(QStringLiteral("Liberation Mono"));
        surface.ParagraphText(QStringLiteral("Second page text"));
        surface.EndDocument();
        ASSERT_TRUE(writePdf(surface.pages(), path, QStringLiteral("Surface test")));
    }

    // The directory and the PDFs in it are removed when the fixture is destroyed, so no test sees
    // another's output.
    QTemporaryDir folder;
    QString path;
    Surface surface;
};

TEST_F(PdfOutput, TextReadsBackPageByPage) {
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";

    // Giving the same number to -f and -l limits the output to one page, and the final "-" sends
    // it to standard output, where runTool collects it.
    const QString first = runTool(pdftotext, {"-f", "1", "-l", "1", path, "-"});
    const QString second = runTool(pdftotext, {"-f", "2", "-l", "2", path, "-"});
    EXPECT_TRUE(first.contains(QStringLiteral("Function Parse(ByVal Text As String) As Long"))) << first.toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("Quillmark header"))) << first.toStdString();
    EXPECT_TRUE(second.contains(QStringLiteral("Second page text"))) << second.toStdString();
    EXPECT_FALSE(first.contains(QStringLiteral("Second page text")));
}

TEST_F(PdfOutput, EachPageKeepsItsOwnSize) {
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    if (pdfinfo.isEmpty()) GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed";

    const QString info = runTool(pdfinfo, {"-f", "1", "-l", "2", path});
    // Matches rows such as "Page 2 size: 504 x 648 pts" and captures the page number, the width
    // and the height.
    const QRegularExpression sizeLine(QStringLiteral(R"(Page\s+(\d+) size:\s+([\d.]+) x ([\d.]+) pts)"));
    int seen = 0;
    for (auto match = sizeLine.globalMatch(info); match.hasNext();) {
        const QRegularExpressionMatch size = match.next();
        // The page number in the row picks the model page to compare with. For page 2 the width is
        // 10080 twips, which is 504 points at 20 twips to the point.
        const Page &page = surface.page(size.captured(1).toInt());
        EXPECT_NEAR(size.captured(2).toDouble(), page.geometry.width / TwipsPerPoint, 0.01);
        EXPECT_NEAR(size.captured(3).toDouble(), page.geometry.height / TwipsPerPoint, 0.01);
        ++seen;
    }
    // Without this count, output that matches no row would pass, because the loop would have
    // nothing to check.
    EXPECT_EQ(seen, 2) << info.toStdString();
}

TEST_F(PdfOutput, EveryFontIsEmbedded) {
    const QString pdffonts = QStandardPaths::findExecutable(QStringLiteral("pdffonts"));
    if (pdffonts.isEmpty()) GTEST_SKIP() << "pdffonts (poppler-utils) is not installed";

    // The first two rows are the table's heading and its dashed rule, so they are dropped before
    // counting.
    const QStringList rows = runTool(pdffonts, {path}).split(u'\n', Qt::SkipEmptyParts).mid(2);
    ASSERT_GE(rows.size(), 3) << "expected the serif, sans and mono fonts";
    for (const QString &row : rows) {
        // Columns: name, type, encoding, emb, sub, uni, object, id; the name holds no spaces.
        const QStringList columns = row.split(u' ', Qt::SkipEmptyParts);
        ASSERT_GE(columns.size(), 6) << row.toStdString();
        // Counted from the right because the type can itself contain a space, as in "CID
        // TrueType", which shifts the columns after it. The object takes two fields, preceded by
        // uni, sub and emb, so emb is the fifth from the end. The size check above keeps the index
        // valid.
        EXPECT_EQ(columns[columns.size() - 5], QStringLiteral("yes")) << row.toStdString();
    }
}

TEST_F(PdfOutput, APrinterPrintsTheChosenPages) {
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";

    // A printer that prints to a file stands in for a real one.
    const QString printed = folder.filePath(QStringLiteral("printed.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(printed);
    // The range 2 to 9 runs past the two pages there are; it is cut to page 2 and does not count
    // as a failure.
    ASSERT_TRUE(printPages(surface.pages(), printer, 2, 9));

    const QString text = runTool(pdftotext, {printed, "-"});
    EXPECT_TRUE(text.contains(QStringLiteral("Second page text"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Function Parse"))) << text.toStdString();
}

// Both ends of the range lie past the last page, so no page is left to print and the call must
// return false. A range that only ends too late is accepted, as the test before this one shows.
TEST_F(PdfOutput, APrinterRefusesARangeWithoutPages) {
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(folder.filePath(QStringLiteral("none.pdf")));
    EXPECT_FALSE(printPages(surface.pages(), printer, 3, 4));
}

// Draws one line of capitals and checks that dark pixels appear between cap height and baseline,
// and none above the run or below its font height. This ties the renderer to the positions that
// layout recorded.
TEST(PageRendering, RunsAreInkedWhereTheModelPutsThem) {
    Surface surface;
    surface.setFont(TextFont{QStringLiteral("Liberation Sans"), 20, true});
    surface.StartDocument();
    // Half-way down leaves blank paper above and below the run, which the two checks for no ink
    // rely on.
    surface.setCurrentY(surface.PageHeight() / 2);
    surface.ParagraphText(QStringLiteral("MMMM"));
    surface.EndDocument();

    const double dpi = 72;
    const double scale = scaleForDpi(dpi);
    QImage image(static_cast<int>(surface.PageWidth() * scale), static_cast<int>(surface.PageHeight() * scale),
                 QImage::Format_RGB32);
    // A new QImage has undefined contents, so without the fill stray pixels could count as ink.
    image.fill(Qt::white);
    QPainter painter(&image);
    renderPage(surface.page(1), painter, scale);
    painter.end();

    // Takes a band in twips, scales it to pixel rows and counts the dark pixels over the full
    // image width. The bottom row is excluded, so bands that touch do not share a row. The
    // threshold of 128 ignores the lighter pixels of smoothed edges.
    auto inked = [&](double top, double bottom) {
        int dark = 0;
        for (int y = static_cast<int>(top * scale); y < static_cast<int>(bottom * scale); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128) ++dark;
        return dark;
    };
    const TextRun run = textRuns(surface.page(1)).at(0);
    const QFontMetricsF metrics = fontMetrics(run.font);
    EXPECT_GT(inked(run.baseline - metrics.capHeight(), run.baseline), 0);
    EXPECT_EQ(inked(0, run.top), 0);
    // The band starts one full font height below the top of the run, so descenders and smoothing
    // stay out of it.
    EXPECT_EQ(inked(run.top + metrics.height(), surface.PageHeight()), 0);
}

TEST(PageRendering, LinesAreDrawnInTheirPenColour) {
    Surface surface;
    surface.StartDocument();
    surface.setPenColor(0x0000FF); // red
    // 40 twips are 2 points and so about 2 pixels at 72 dpi, wide enough for the sampled pixel to
    // come close to the full pen colour.
    surface.setPenWidth(40);
    const double y = surface.PageHeight() / 3;
    surface.DrawLine(surface.MarginLeft(), y, surface.PageWidth() - surface.MarginRight(), y);
    surface.EndDocument();

    // The recorded operation is checked first, so a wrong width or colour in the model is told
    // apart from a mistake in drawing it.
    const std::vector<LineOp> drawn = testing::lines(surface.page(1));
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_DOUBLE_EQ(drawn[0].penWidth, 40);
    EXPECT_EQ(drawn[0].color, 0x0000FFu);

    const double scale = scaleForDpi(72);
    QImage image(static_cast<int>(surface.PageWidth() * scale), static_cast<int>(surface.PageHeight() * scale),
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    renderPage(surface.page(1), painter, scale);
    painter.end();
    // The line runs from margin to margin, so the middle column of the image crosses it. Red is
    // the low byte of the pen colour, so the pixel must be strong in red and weak in green; ten
    // rows lower the paper is still white.
    const QColor middle = image.pixelColor(image.width() / 2, static_cast<int>(y * scale));
    EXPECT_GT(middle.red(), 200);
    EXPECT_LT(middle.green(), 60);
    EXPECT_EQ(image.pixelColor(image.width() / 2, static_cast<int>(y * scale) + 10), QColor(Qt::white));
}

// The words of a PDF page with their boxes, in the order the page draws them, as pdftotext reads them.
QStringList wordBoxes(const QString &pdftotext, const QString &path) {
    QStringList words;
    // The raw string needs its own delimiter because the pattern contains a closing parenthesis
    // followed by a quote, which would end a plain one. Groups 1 to 4 are the edges of the box and
    // group 5 is the word.
    const QRegularExpression word(
        QStringLiteral(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    for (auto match = word.globalMatch(runTool(pdftotext, {"-bbox", path, "-"})); match.hasNext();) {
        const QRegularExpressionMatch found = match.next();
        // To a hundredth of a point: the writers round differently in the last digits.
        QStringList box;
        // Edges of 72.004 and 71.998 both become "72.00", so such differences do not make two
        // lists unequal.
        for (int i = 1; i <= 4; ++i) box << QString::number(found.captured(i).toDouble(), 'f', 2);
        words << found.captured(5) + u' ' + box.join(u' ');
    }
    return words;
}

// The PDF writer draws runs from glyphs it shaped once, runs of one font and colour together;
// a printer draws each run with drawText. Both must put every word in the same place.
TEST(PdfWriter, WordsLandWhereDrawTextPutsThem) {
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";

    Surface surface;
    surface.setFont(TextFont{QStringLiteral("Liberation Mono"), 10});
    surface.StartDocument();
    surface.setHeaderText(QStringLiteral("Page header||Class Names"));
    for (int line = 0; line < 3; ++line) {
        // Keywords, names and punctuation as a code line paints them: a run per token, colours
        // changing between some and not others, the same texts again on every line.
        surface.setTextColor(0x800000);
        surface.InlineText(QStringLiteral("Function "));
        surface.setTextColor(0);
        surface.InlineText(QStringLiteral("Parse"));
        surface.InlineText(QStringLiteral("(Text "));
        surface.setTextColor(0x800000);
        surface.InlineText(QStringLiteral("As "));
        surface.setFontBold(true);
        surface.InlineText(QStringLiteral("String"));
        surface.setFontBold(false);
        // Only the second of the three lines is underlined, so the same text occurs both with and
        // without the line under it.
        surface.setFontUnderline(line == 1);
        surface.InlineText(QStringLiteral(") As Long"));
        surface.setFontUnderline(false);
        // The empty paragraph ends the line that the InlineText calls have built up, so the next
        // round starts a new one.
        surface.ParagraphText(QString());
    }
    surface.setFont(TextFont{QStringLiteral("Liberation Serif"), 12, false, true});
    surface.ParagraphText(QStringLiteral("A description long enough to wrap: the quick brown fox jumps over "
                                         "the lazy dog, and then it jumps over the lazy dog once more."));
    surface.EndDocument();

    QTemporaryDir folder;
    const QString written = folder.filePath(QStringLiteral("written.pdf"));
    const QString printed = folder.filePath(QStringLiteral("printed.pdf"));
    // Both files come from the same pages, so a difference in the word boxes can only come from
    // the way each route draws them.
    ASSERT_TRUE(writePdf(surface.pages(), written));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(printed);
    ASSERT_TRUE(printPages(surface.pages(), printer, 1, 1));

    const QStringList expected = wordBoxes(pdftotext, printed);
    // Two failed tool runs would give two empty lists, which compare equal; asking for at least 30
    // words rules that out.
    ASSERT_GE(expected.size(), 30);
    // The lists are compared in drawing order, so a word that moves, is missing or is drawn at
    // another point in the sequence fails the test.
    EXPECT_EQ(wordBoxes(pdftotext, written), expected);
}

TEST(PdfWriter, AContinuationMarkIsDrawnButNotCopied) {
    // A code line wrapped as the composer wraps it: the second line begins with the mark.
    Surface surface;
    surface.setFont(TextFont{QStringLiteral("Liberation Sans"), 20});
    surface.StartDocument();
    surface.InlineText(QStringLiteral("Method Open (Path,"));
    surface.ParagraphText(QString());
    surface.ContinueParagraph();
    surface.InlineText(QString(QChar(ContinuationMark)));
    surface.InlineText(QStringLiteral(" Mode)"));
    surface.ParagraphText(QString());
    surface.EndDocument();
    // Run 0 is the text of the first line and run 1 is the mark, which the layout keeps as a run
    // of its own. isContinuationMark must recognise it there.
    const TextRun mark = textRuns(surface.page(1)).at(1);
    ASSERT_TRUE(isContinuationMark(mark));

    // Still drawn where the model puts it.
    const double scale = scaleForDpi(72);
    const QImage image = testing::renderedPage(surface.page(1), 72);
    // Counts dark pixels only inside the mark's own box, from its top to the baseline, so the text
    // after it on the same line cannot satisfy the check.
    int dark = 0;
    for (int y = static_cast<int>(mark.top * scale); y < static_cast<int>(mark.baseline * scale); ++y)
        for (int x = static_cast<int>(mark.x * scale); x < static_cast<int>((mark.x + mark.width) * scale); ++x)
            if (qGray(image.pixel(x, y)) < 128) ++dark;
    EXPECT_GT(dark, 0);

    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    // The drawing check above needs no tool, so it has already run when the rest is skipped here.
    if (pdftotext.isEmpty()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("mark.pdf"));
    ASSERT_TRUE(writePdf(surface.pages(), path));
    const QString text = runTool(pdftotext, {path, "-"});
    // Finding the text that follows the mark proves that the second line was extracted, so the
    // missing mark is not just the result of empty output.
    EXPECT_TRUE(text.contains(QStringLiteral("Mode)"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QChar(ContinuationMark))) << text.toStdString();
}

// A list without pages makes writePdf return false.
TEST(PdfWriter, RefusesAnEmptyDocument) {
    QTemporaryDir folder;
    EXPECT_FALSE(writePdf({}, folder.filePath(QStringLiteral("empty.pdf"))));
}

} // namespace
} // namespace qm::surface
