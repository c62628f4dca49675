// A run started from the main window, as a user starts it, answers its Cancel buttons: the main
// window is disabled for the whole run, and the preview window, a window of its own, is not.

#include "ProgramFixture.h"

#include "mainwindow/frmMain.h"
#include "output/PreviewWindow.h"
#include "output/RunState.h"
#include "output/windows/frmPreview.h"
#include "output/windows/frmProgress.h"

#include "qm/surface/Surface.h"

#include <QComboBox>
#include <QPushButton>
#include <QToolButton>
#include <QTest>

namespace {

using namespace qm;
using namespace qm::testing;

// One row for each button under test. The button comes from a function, not a stored pointer,
// because GoogleTest builds the rows before any preview window exists.
struct CancelButton {
    const char *name;
    QAbstractButton *(*of)(output::frmPreview &);
};

// GoogleTest finds this through the argument's namespace; without it a failing row would be shown
// as the raw bytes of its two pointers.
void PrintTo(const CancelButton &button, std::ostream *out) { *out << button.name; }

class CancelDuringRun : public ProgramFixture, public ::testing::WithParamInterface<CancelButton> {};

TEST_P(CancelDuringRun, StopsTheOutputWithinAFewPages) {
    ui::frmMain &main = start();
    tickLibrary();
    output::frmPreview &preview = program->previewWindow();
    const surface::Surface &surface = program->surfaces().preview();

    int pagesAtClick = 0;
    bool mainDisabled = false;
    // Armed before the click on Preview, because that call returns only once the run is over. The
    // lambda may hold references to locals for the same reason: it runs inside that call.
    whileRunning([&] {
        if (surface.PageCount() < 3) return false;
        // Taken just before the click, as the base for the limit below: a click at page 3 allows 6
        // pages at the end, far short of the whole library.
        pagesAtClick = surface.PageCount();
        mainDisabled = !main.isEnabled();
        QTest::mouseClick(GetParam().of(preview), Qt::LeftButton);
        return true;
    });
    main.tbMain_ButtonClick(QStringLiteral("Preview"));

    // Stops here if the step never clicked: with 0 pages on both sides, the limit below would pass
    // without proving anything.
    ASSERT_GT(pagesAtClick, 0) << "the run never reached its third page";
    EXPECT_TRUE(mainDisabled) << "the main window stays disabled while the run works";
    // The page being written is finished and the contents still end the document.
    EXPECT_LE(surface.PageCount(), pagesAtClick + 3);
    EXPECT_TRUE(main.isEnabled());
    // During the run this same button takes the cancel click of the second row, so its caption has
    // to be back afterwards.
    EXPECT_EQ(preview.cmdClose->text(), QStringLiteral("Close"));
    EXPECT_EQ(output::run().CancelRequested, 0);
    EXPECT_TRUE(log.reports.empty()) << log.reports.front().description;
}

INSTANTIATE_TEST_SUITE_P(Buttons, CancelDuringRun,
                         ::testing::Values(CancelButton{"ProgressCancel",
                                                        [](output::frmPreview &w) -> QAbstractButton * {
                                                            return w.progressWindow->cmdAbort;
                                                        }},
                                           CancelButton{
                                               "PreviewCloseReadingCancel",
                                               [](output::frmPreview &w) -> QAbstractButton * { return w.cmdClose; }}),
                         [](const ::testing::TestParamInfo<CancelButton> &row) { return std::string(row.param.name); });

TEST_F(ProgramFixture, ZoomAndPagingAnswerDuringARun) {
    ui::frmMain &main = start();
    tickLibrary();
    output::frmPreview &preview = program->previewWindow();
    surface::Surface &surface = program->surfaces().preview();

    bool answered = false;
    whileRunning([&] {
        if (surface.PageCount() < 4) return false;
        // Read in mid-run, before the clicks. The value is combined with the page check below, so
        // a single failure leaves it false.
        answered = preview.cmbZoomMode->isEnabled() && preview.cmdPage[output::frmPreview::FirstPage]->isEnabled();
        QTest::mouseClick(preview.cmdPage[output::frmPreview::FirstPage], Qt::LeftButton);
        answered = answered && surface.PreviewPage() == 1;
        // Ends the run early; the test needs only its first four pages.
        QTest::mouseClick(preview.progressWindow->cmdAbort, Qt::LeftButton);
        return true;
    });
    main.tbMain_ButtonClick(QStringLiteral("Preview"));
    // Also fails when the run never reached four pages, since the flag starts as false.
    EXPECT_TRUE(answered);
}

} // namespace
