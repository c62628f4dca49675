// The printer side of the dialog: paper and bin lists, the Set operations, the measuring
// system with its margin conversion, the sample page's content and the surface's messages.

#include "DialogFixture.h"

#include "options/windows/PageView.h"

#include <QTimer>

#include "options/windows/PaperNames.h"

#include "qm/surface/Surface.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QPrinterInfo>
#include <QScreen>

#include <algorithm>
#include <set>
#include <variant>

namespace qm::testing {
namespace {

using options::Options;

// The numbers are picked at the edges of the gaps: 50 has a name while 48 and 49 have none, and
// 256 has one while 255 has none. A number without an entry gives an empty string, which callers
// can test for.
TEST(PaperNames, TableEntriesAndGaps) {
    using options::windows::paperBinName;
    using options::windows::paperSizeName;
    EXPECT_EQ(paperSizeName(1), QStringLiteral("Letter 8 1/2 x 11 in"));
    EXPECT_EQ(paperSizeName(9), QStringLiteral("A4 210 x 297 mm"));
    EXPECT_EQ(paperSizeName(22), QString::fromUtf8("Envelope #12 4 \u00BE x 11"));
    EXPECT_EQ(paperSizeName(50), QString::fromUtf8("Letter Extra 9 \u00BD x 12 in"));
    EXPECT_EQ(paperSizeName(68), QStringLiteral("A3 Extra Transverse 322 x 445 mm"));
    EXPECT_EQ(paperSizeName(256), QStringLiteral("Custom"));
    for (int empty : {0, 48, 49, 69, 255}) EXPECT_TRUE(paperSizeName(empty).isEmpty()) << empty;
    EXPECT_EQ(paperBinName(7), QStringLiteral("Auto(Default)"));
    EXPECT_EQ(paperBinName(12), QStringLiteral("Cassete"));
    EXPECT_TRUE(paperBinName(13).isEmpty());
}

TEST_F(DialogTest, PaperSizeListCarriesNumbersInNumberOrder) {
    QComboBox &sizes = control<QComboBox>("cmbPaperSizes");
    ASSERT_GT(sizes.count(), 1);
    int last = 0;
    for (int i = 0; i < sizes.count(); ++i) {
        const int number = sizes.itemData(i).toInt();
        // Because last starts at 0 and the comparison is strict, this also rules out duplicates
        // and numbers of 0 or less.
        EXPECT_GT(number, last);
        EXPECT_EQ(sizes.itemText(i), options::windows::paperSizeName(number));
        last = number;
    }
    // The selected entry is matched to the option through its item data; the list index is not the
    // paper number.
    EXPECT_EQ(sizes.currentData().toInt(), Options().PaperSize);
}

TEST_F(DialogTest, SetPaperSizeFallsBackToTheFirstEntry) {
    QComboBox &sizes = control<QComboBox>("cmbPaperSizes");
    dialog->SetPaperSize(9);
    EXPECT_EQ(sizes.currentData().toInt(), 9);
    EXPECT_EQ(Options().PaperSize, 9) << "selecting from code is a click";
    // 49 has no name in the paper table and no entry in the list. The first entry is selected
    // instead, and the option takes that entry's number, so it neither keeps 9 nor stores 49.
    dialog->SetPaperSize(49);
    EXPECT_EQ(sizes.currentIndex(), 0);
    EXPECT_EQ(Options().PaperSize, sizes.itemData(0).toInt());
}

TEST_F(DialogTest, SetPageBorderIgnoresKindsTheListLacks) {
    QComboBox &borders = control<QComboBox>("cmbBorders");
    dialog->SetPageBorder(4);
    EXPECT_EQ(borders.currentIndex(), 4);
    // Unlike the paper size, an unknown border has no fallback: the earlier choice of 4 must
    // survive each of these calls.
    for (int kind : {8, 9, -1}) {
        dialog->SetPageBorder(kind);
        EXPECT_EQ(borders.currentIndex(), 4) << kind;
    }
}

TEST_F(DialogTest, WithoutAPrinterBinTheBinListShowsNoneDisabled) {
    // With a printer installed the bins depend on the machine, so the expectations below hold only
    // where there is none.
    if (!QPrinterInfo::availablePrinterNames().isEmpty()) GTEST_SKIP() << "this machine has printers";
    QComboBox &bins = control<QComboBox>("cmbPaperBins");
    EXPECT_EQ(bins.count(), 0);
    EXPECT_EQ(bins.currentIndex(), -1);
    EXPECT_EQ(bins.placeholderText(), QStringLiteral("(None)"));
    EXPECT_FALSE(bins.isEnabled());
    EXPECT_EQ(control<QComboBox>("cmbDevice").count(), 0);
    EXPECT_EQ(drawn(), 1) << "the sample page is drawn all the same";
}

TEST_F(DialogTest, MeasuringSystemConvertsTheMargins) {
    QComboBox &system = control<QComboBox>("cboMeasuringSystem");
    ASSERT_EQ(system.itemText(0), QStringLiteral("Centimeters"));
    ASSERT_EQ(system.itemText(1), QStringLiteral("Inches"));

    // Changing the unit converts the values and moves the upper limit with them: 5 in inches
    // becomes 12.7 in centimetres. Values and limit have to change together, or a converted margin
    // could fall outside the old limit.
    system.setCurrentIndex(0);
    EXPECT_EQ(Options().MeasuringSystem, "cm");
    for (const char *name : {"txtMargins(0)", "txtMargins(1)", "txtMargins(2)", "txtMargins(3)"}) {
        EXPECT_EQ(edit(name).value(), 1.27) << name;
        EXPECT_EQ(edit(name).maximum(), 12.7) << name;
    }
    EXPECT_DOUBLE_EQ(Options().MarginTop, 1.27);
    EXPECT_DOUBLE_EQ(Options().MarginRight, 1.27);

    // The largest centimetre value is the hardest one for the way back: 12.7 x 0.394 is 5.0038,
    // above the inch limit of 5 until two decimals make it 5.0. Setting the value is enough to
    // update the option, with no commit needed.
    edit("txtMargins(1)").setValue(12.7);
    EXPECT_DOUBLE_EQ(Options().MarginBottom, 12.7) << "up to 12.7 in centimetres";

    system.setCurrentIndex(1);
    EXPECT_EQ(Options().MeasuringSystem, "in");
    EXPECT_EQ(edit("txtMargins(0)").value(), 0.5) << "1.27 x 0.394 = 0.50038, two decimals";
    EXPECT_DOUBLE_EQ(Options().MarginLeft, 0.5);
    EXPECT_EQ(edit("txtMargins(1)").value(), 5.0) << "12.7 x 0.394 = 5.0038";
    EXPECT_EQ(edit("txtMargins(1)").maximum(), 5.0);
}

TEST_F(DialogTest, MarginEditsFollowTheSystemTheOptionsAreIn) {
    Options().MeasuringSystem = "cm";
    // 10 lies above the inch limit of 5, so it survives loading only if the edit already has the
    // centimetre limit. It must also arrive unconverted, because the options are in centimetres
    // already.
    Options().MarginTop = 10;
    load();
    EXPECT_EQ(control<QComboBox>("cboMeasuringSystem").currentText(), QStringLiteral("Centimeters"));
    EXPECT_EQ(edit("txtMargins(0)").value(), 10.0);
    EXPECT_EQ(edit("txtMargins(0)").maximum(), 12.7);
}

TEST_F(DialogTest, SamplePageFollowsTheOptions) {
    const surface::Surface &vp = dialog->sampleSurface();
    EXPECT_EQ(vp.ControlName(), QStringLiteral("Vp"));
    EXPECT_EQ(vp.ZoomMin(), 25);
    EXPECT_EQ(vp.ZoomMax(), 100);
    const surface::Page &page = vp.page(1);
    EXPECT_EQ(page.header.text, QStringLiteral("Page Header||Page 1"));
    EXPECT_TRUE(page.footer.text.startsWith(QStringLiteral("Page Footer|")));
    EXPECT_TRUE(page.footer.text.endsWith(u'|'));
    EXPECT_EQ(page.geometry.columns, 2);
    EXPECT_EQ(page.border, 7);
    // The surface measures in 1440ths of an inch: 720 is a margin of half an inch, and the 1.5 set
    // further down becomes 1.5 x 1440 = 2160.
    EXPECT_EQ(page.geometry.marginLeft, 720);
    EXPECT_EQ(vp.FindText(QStringLiteral("CONSTANTS_2"), 1), 1);
    EXPECT_EQ(vp.FindText(QStringLiteral("Sample text"), 1), 1);

    control<QComboBox>("cmbBorders").setCurrentIndex(0);
    edit("txtcolumns").setValue(3);
    // Setting a value does not redraw the sample by itself; commitIfChanged does what leaving the
    // edit would do and triggers the drawing.
    edit("txtcolumns").commitIfChanged();
    edit("txtMargins(2)").setValue(1.5);
    edit("txtMargins(2)").commitIfChanged();
    // The page is fetched again because the sample has been redrawn since the first reference was
    // taken.
    const surface::Page &redrawn = vp.page(1);
    EXPECT_EQ(redrawn.border, 0);
    EXPECT_EQ(redrawn.geometry.columns, 3);
    EXPECT_EQ(redrawn.geometry.marginLeft, 2160);
    // A redraw replaces the sample page; if it appended one, the count would have grown.
    EXPECT_EQ(vp.PageCount(), 1);
}

// At its smallest the sample's type is some 3 pixels high: where the screen has room, the dialog
// opens larger, and no larger than the screen.
TEST_F(DialogTest, TheDialogOpensLargerThanItsSmallestWhereTheScreenHasRoom) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize smallest = dialog->minimumSize();
    // The test needs a screen with room to spare: on one 1000 pixels high, the smallest dialog
    // must be under 900. Otherwise the dialog could not be expected to open larger.
    ASSERT_LT(smallest.height(), screen.height() * 9 / 10) << "this screen has room below";
    EXPECT_GT(dialog->height(), smallest.height());
    // The smallest size wins over a screen that is smaller still, hence the larger of the two as
    // the limit.
    EXPECT_LE(dialog->height(), std::max(smallest.height(), screen.height()));
    EXPECT_LE(dialog->width(), std::max(smallest.width(), screen.width()));
}

TEST_F(DialogTest, TheSamplePageGrowsWithTheDialogAndAClickShowsItLarger) {
    options::windows::PageView &sample = dialog->samplePageView();
    dialog->show();
    // Showing and resizing take effect through events, so they are processed before each zoom is
    // read.
    QApplication::processEvents();
    const int designedZoom = sample.zoomPercent();
    dialog->resize(dialog->width() + 300, dialog->height() + 300);
    QApplication::processEvents();
    EXPECT_GT(sample.zoomPercent(), designedZoom) << "the sample grows with the dialog";

    int enlargedZoom = 0;
    // The click below opens a modal window and returns only once that window is closed. The
    // closing click therefore has to be queued beforehand, and the timer fires inside the modal
    // window's own event loop. If the expected window is not there, enlargedZoom stays 0 and the
    // comparison after the click fails.
    QTimer::singleShot(0, [&] {
        QWidget *enlarged = QApplication::activeModalWidget();
        if (!enlarged || enlarged->objectName() != QStringLiteral("SamplePageEnlarged")) return;
        auto *view = enlarged->findChild<options::windows::PageView *>();
        enlargedZoom = view ? view->zoomPercent() : 0;
        if (view) QTest::mouseClick(view, Qt::LeftButton); // a click closes it again
    });
    QTest::mouseClick(&sample, Qt::LeftButton);
    EXPECT_GT(enlargedZoom, sample.zoomPercent());
    // The enlarged window has to be gone from the dialog's children, not merely hidden, or each
    // click would leave another one behind.
    EXPECT_EQ(dialog->findChild<QWidget *>(QStringLiteral("SamplePageEnlarged")), nullptr) << "closed by the click";
}

TEST_F(DialogTest, MonochromePrintingDrawsTheSampleTextBlack) {
    // The page is read afresh on each call, so the same lambda serves before and after the redraw.
    // Only text runs are collected; other drawing operations may keep their colours.
    const auto colours = [&] {
        std::set<surface::Rgb> found;
        for (const surface::DrawOp &op : dialog->sampleSurface().page(1).ops)
            if (const auto *run = std::get_if<surface::TextRun>(&op)) found.insert(run->color);
        return found;
    };
    // The sample must start with several colours, or finding only black afterwards would prove
    // nothing.
    EXPECT_GT(colours().size(), 1u);
    control<QCheckBox>("chkMonochromePrinting").setChecked(true);
    EXPECT_EQ(colours(), std::set<surface::Rgb>{0});
}

TEST_F(DialogTest, SurfaceErrorsShowTheirMessagesBelowFive) {
    struct Row {
        int code;
        const char *message; // nullptr: nothing shown
    };
    // Codes 1 to 4 have their own text, other codes below 5 show their number, negative ones
    // included, and from 5 upwards nothing is shown.
    const Row rows[] = {{1, "Cannot open file"},
                        {2, "Line too long"},
                        {3, "Cannot access Printer"},
                        {4, "Printer fails to respond"},
                        {0, " Error number: 0"},
                        {-7, " Error number: -7"},
                        {5, nullptr},
                        {6, nullptr},
                        {7, nullptr}};
    for (const Row &row : rows) {
        // Messages pile up in the fixture, so they are cleared to let each row count only its own.
        messages.clear();
        dialog->sampleSurface().setErrorCode(row.code);
        dialog->vp_Error();
        if (row.message) {
            ASSERT_EQ(messages.size(), 1u) << row.code;
            EXPECT_EQ(messages.front(), row.message);
        } else {
            EXPECT_TRUE(messages.empty()) << row.code;
        }
    }
}

} // namespace
} // namespace qm::testing
