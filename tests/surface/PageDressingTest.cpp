// Page borders, pictures and the output scale recorded on each page.
#include "SurfaceTestSupport.h"

#include <qm/surface/PageRenderer.h>
#include <qm/surface/Surface.h>

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>

namespace qm::surface {
namespace {

// The flags say which lines a border kind must draw. One flag covers both sides, so it stands for
// two lines.
struct BorderCase {
    const char *name;
    int kind;
    bool top;
    bool bottom;
    bool sides;
    bool columns;
};

class PageBorderKinds : public ::testing::TestWithParam<BorderCase> {
protected:
    // Two columns are needed for the kinds that draw a line between columns. The border is set
    // after StartDocument and must still reach page 1, and the break adds a second page to show
    // that the kind carries over. EndDocument completes the last page before the tests read it.
    void SetUp() override {
        surface.setColumns(2);
        surface.setPenWidth(15);
        surface.StartDocument();
        surface.setPageBorder(GetParam().kind);
        surface.BreakPage();
        surface.EndDocument();
    }

    // The border lies outside the text area by BorderGap, so the gap is subtracted at the left and
    // top and added at the right and bottom.
    double left() const { return surface.MarginLeft() - Surface::BorderGap; }
    double right() const { return surface.PageWidth() - surface.MarginRight() + Surface::BorderGap; }
    double top() const { return surface.MarginTop() - Surface::BorderGap; }
    double bottom() const { return surface.PageHeight() - surface.MarginBottom() + Surface::BorderGap; }

    Surface surface;
};

TEST_P(PageBorderKinds, EveryPageGetsTheLinesOfItsKind) {
    const BorderCase &c = GetParam();
    // The column line runs halfway between the right edge of column 1 and the left edge of column
    // 2.
    const double gapMiddle = (surface.columnRight(1) + surface.columnLeft(2)) / 2;
    for (int number = 1; number <= surface.PageCount(); ++number) {
        SCOPED_TRACE(number);
        const std::vector<LineOp> &found = surface.page(number).borderLines;
        // Matches coordinates exactly and in one direction: left to right for horizontal lines,
        // top to bottom for vertical ones. A line recorded with its ends swapped would not be
        // found.
        const auto has = [&found](double x1, double y1, double x2, double y2) {
            return std::any_of(found.begin(), found.end(), [&](const LineOp &l) {
                return l.x1 == x1 && l.y1 == y1 && l.x2 == x2 && l.y2 == y2 && l.penWidth == 15;
            });
        };
        EXPECT_EQ(has(left(), top(), right(), top()), c.top);
        EXPECT_EQ(has(left(), bottom(), right(), bottom()), c.bottom);
        EXPECT_EQ(has(left(), top(), left(), bottom()), c.sides);
        EXPECT_EQ(has(right(), top(), right(), bottom()), c.sides);
        EXPECT_EQ(has(gapMiddle, top(), gapMiddle, bottom()), c.columns);
        // The checks above would accept duplicates or stray lines, so the total is compared as
        // well. Kind 7 gives 1 + 1 + 2 + 1 = 5 lines, kind 3 gives 2.
        const std::size_t expected =
            (c.top ? 1u : 0u) + (c.bottom ? 1u : 0u) + (c.sides ? 2u : 0u) + (c.columns ? 1u : 0u);
        EXPECT_EQ(found.size(), expected);
        EXPECT_EQ(surface.page(number).border, c.kind);
    }
}

// The kinds build on each other: 4 is kind 3 with sides, 6 is kind 3 with the column line, and 7
// is kind 4 with the column line.
INSTANTIATE_TEST_SUITE_P(Kinds, PageBorderKinds,
                         ::testing::Values(BorderCase{"None", 0, false, false, false, false},
                                           BorderCase{"Bottom", 1, false, true, false, false},
                                           BorderCase{"Top", 2, true, false, false, false},
                                           BorderCase{"TopAndBottom", 3, true, true, false, false},
                                           BorderCase{"BoxAround", 4, true, true, true, false},
                                           BorderCase{"Columns", 5, false, false, false, true},
                                           BorderCase{"ColumnsTopAndBottom", 6, true, true, false, true},
                                           BorderCase{"All", 7, true, true, true, true}),
                         [](const auto &named) { return std::string(named.param.name); });

TEST(PageBorder, ABorderSetForTheSecondPageLeavesTheFirstWithout) {
    Surface surface;
    // PageCount already includes the new page when the handler runs, so the second page sees 2 and
    // chooses kind 4. Page 1 must be finished with its own border by then, or it would take over
    // this one.
    surface.setNewPageHandler([&surface] { surface.setPageBorder(surface.PageCount() == 1 ? 0 : 4); });
    surface.StartDocument();
    surface.BreakPage();
    surface.EndDocument();
    EXPECT_TRUE(surface.page(1).borderLines.empty());
    EXPECT_EQ(surface.page(2).borderLines.size(), 4u);
}

TEST(PageBorder, RenderedBorderDarkensThePixelsOnItsLine) {
    Surface surface;
    // At the scale below, 40 twips become 2 pixels, wide enough for the sampled pixel to be
    // clearly dark. A thin line could be blended with the white around it.
    surface.setPenWidth(40);
    surface.StartDocument();
    surface.setPageBorder(2);
    surface.EndDocument();
    const double scale = 0.05;
    QImage image(static_cast<int>(surface.PageWidth() * scale), static_cast<int>(surface.PageHeight() * scale),
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    renderPage(surface.page(1), painter, scale);
    painter.end();
    const int x = image.width() / 2;
    // The same position as the recorded top line, turned from twips into a pixel row. The sample
    // in the middle of the page shows that the rest stays white.
    const int onLine = static_cast<int>((surface.MarginTop() - Surface::BorderGap) * scale);
    EXPECT_LT(qGray(image.pixel(x, onLine)), 128);
    EXPECT_EQ(image.pixel(x, image.height() / 2), QColor(Qt::white).rgb());
}

class Picture : public ::testing::Test {
protected:
    void SetUp() override {
        picture = QImage(8, 8, QImage::Format_RGB32);
        picture.fill(QColor(255, 0, 0));
        surface.StartDocument();
    }

    // Draws the first page on white at the given number of pixels per twip, so a twip position
    // times the scale is the pixel to look at.
    QImage rendered(double scale) const {
        QImage image(static_cast<int>(surface.PageWidth() * scale), static_cast<int>(surface.PageHeight() * scale),
                     QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        renderPage(surface.page(1), painter, scale);
        return image;
    }

    QImage picture;
    Surface surface;
};

TEST_F(Picture, IsDrawnIntoTheRectRectangle) {
    surface.setRectLeft(3000);
    surface.setRectTop(4000);
    surface.setRectRight(6000);
    surface.setRectBottom(8000);
    // The rectangle is set first because setPicture takes the four edges as they are at the time
    // of the call.
    surface.setPicture(picture);

    ASSERT_EQ(surface.page(1).pictures.size(), 1u);
    const PictureOp &op = surface.page(1).pictures.front();
    EXPECT_EQ(op.left, 3000);
    EXPECT_EQ(op.top, 4000);
    EXPECT_EQ(op.right, 6000);
    EXPECT_EQ(op.bottom, 8000);

    const double scale = 0.05;
    const QImage image = rendered(scale);
    const QRgb red = QColor(255, 0, 0).rgb();
    // The picture covers x 3000 to 6000 and y 4000 to 8000, at 0.05 pixels 150 to 300 and 200 to
    // 400. The sample at (225, 300) is its middle; (125, 300) lies to the left and (225, 425)
    // below, and both must not be red.
    EXPECT_EQ(image.pixel(static_cast<int>(4500 * scale), static_cast<int>(6000 * scale)), red);
    EXPECT_NE(image.pixel(static_cast<int>(2500 * scale), static_cast<int>(6000 * scale)), red);
    EXPECT_NE(image.pixel(static_cast<int>(4500 * scale), static_cast<int>(8500 * scale)), red);
}

TEST_F(Picture, LoadTextAreaGivesTheColumnTextArea) {
    // Sets the four rectangle edges from the page's margins, so a picture can fill the text area
    // without any edge being set by hand.
    surface.LoadTextArea();
    surface.setPicture(picture);
    ASSERT_EQ(surface.page(1).pictures.size(), 1u);
    const PictureOp &op = surface.page(1).pictures.front();
    EXPECT_EQ(op.left, surface.MarginLeft());
    EXPECT_EQ(op.right, surface.PageWidth() - surface.MarginRight());
    EXPECT_EQ(op.top, surface.MarginTop());
    EXPECT_EQ(op.bottom, surface.PageHeight() - surface.MarginBottom());
}

TEST_F(Picture, EmptyPictureOrEmptyRectangleDrawsNothing) {
    // Gives a usable rectangle first, so that the null image alone is the reason the first call
    // draws nothing. The second call then has a real picture but a rectangle of zero width.
    surface.LoadTextArea();
    surface.setPicture(QImage());
    surface.setRectRight(surface.RectLeft());
    surface.setPicture(picture);
    EXPECT_TRUE(surface.page(1).pictures.empty());
}

TEST(ScaleOutput, EachPageRecordsTheScaleCurrentWhenItWasWritten) {
    Surface surface;
    surface.setScaleOutput(80);
    surface.StartDocument();
    surface.BreakPage();
    // Page 2 was begun at 80 and is still open here, so it ends up with the new value: a page
    // takes the scale in force when it is finished. Page 1 was finished by the break and keeps 80.
    surface.setScaleOutput(-5); // not a scale: back to full size
    surface.EndDocument();
    EXPECT_EQ(surface.page(1).outputScale, 80);
    EXPECT_EQ(surface.page(2).outputScale, 100);
    EXPECT_EQ(surface.ScaleOutput(), 100);
}

// Where the red picture begins on the first page of a PDF rendered at 72 dpi (one pixel per
// point, 20 twips); (-1, -1) when the tool fails or no red pixel is found.
QPoint firstRedPixel(const QString &pdftoppm, const QString &pdf, const QString &folder) {
    QProcess process;
    // The options limit the output to page 1 at 72 dpi, and -singlefile keeps the page number out
    // of the name, so the result is page.png.
    process.start(pdftoppm, {QStringLiteral("-r"), QStringLiteral("72"), QStringLiteral("-f"), QStringLiteral("1"),
                             QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-png"),
                             QStringLiteral("-singlefile"), pdf, folder + QStringLiteral("/page")});
    // The calls for both scales write to the same page.png. Returning on a timeout or an error
    // keeps the picture of an earlier call from being read as the result of this one.
    if (!process.waitForFinished(30000) || process.exitCode() != 0) return {-1, -1};
    const QImage image(folder + QStringLiteral("/page.png"));
    // Rows are searched from the top and each from the left, so the first hit in an upright
    // rectangle is its top left corner.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The limits leave room for slight colour changes in the PDF and its rendering, but
            // pass over edge pixels blended largely with white.
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60) return {x, y};
        }
    return {-1, -1};
}

TEST(ScaleOutput, PrintingScalesThePageFromItsCorner) {
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (pdftoppm.isEmpty()) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(QColor(255, 0, 0));

    struct Case {
        const char *name;
        double percent;
    };
    // Full size checks the placement itself, and half size shows what the scale does to it.
    for (const Case &c : {Case{"FullSize", 100}, Case{"Half", 50}}) {
        SCOPED_TRACE(c.name);
        Surface surface;
        surface.setScaleOutput(c.percent);
        surface.StartDocument();
        surface.setRectLeft(4000);
        surface.setRectTop(6000);
        surface.setRectRight(6000);
        surface.setRectBottom(8000);
        surface.setPicture(picture);
        // Ending the document records the scale on the page, which has to happen before the pages
        // are printed.
        surface.EndDocument();

        const QString pdf = folder.filePath(QString::fromUtf8(c.name) + QStringLiteral(".pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        ASSERT_TRUE(printPages(surface.pages(), printer, 1, 1));
        const QPoint corner = firstRedPixel(pdftoppm, pdf, folder.path());
        const double pixelsPerTwip = 72.0 / TwipsPerInch;
        // At full size the corner is at 4000 / 20 = 200 and 6000 / 20 = 300 pixels, at half size
        // at 100 and 150. Scaling about the page's centre would put the half-size corner
        // elsewhere. The tolerance of 1.5 pixels covers rounding and a blended edge.
        EXPECT_NEAR(corner.x(), 4000 * c.percent / 100 * pixelsPerTwip, 1.5);
        EXPECT_NEAR(corner.y(), 6000 * c.percent / 100 * pixelsPerTwip, 1.5);
    }
}

} // namespace
} // namespace qm::surface
