// How a run ends when the user wants out of it: closing the main window during a run, and a
// Cancel pressed at the very first moments of a run, before anything has been written.

#include "ProgramFixture.h"

#include "mainwindow/frmMain.h"
#include "output/PreviewWindow.h"
#include "output/RunState.h"
#include "output/windows/frmIndexProgress.h"
#include "output/windows/frmPreview.h"
#include "output/windows/frmProgress.h"

#include "qm/surface/Surface.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTest>

namespace {

using namespace qm;
using namespace qm::testing;

TEST_F(ProgramFixture, ClosingTheMainWindowDuringARunCancelsItAndThenCloses) {
    ui::frmMain &main = start();
    tickLibrary();
    const surface::Surface &surface = program->surfaces().preview();

    int pagesAtClose = 0;
    bool keptDuringRun = false;
    whileRunning([&] {
        if (surface.PageCount() < 3) return false;
        pagesAtClose = surface.PageCount();
        main.close(); // as the window manager's close box or Alt+F4 asks
        keptDuringRun = main.isVisible();
        return true;
    });
    main.tbMain_ButtonClick(QStringLiteral("Preview"));
    ASSERT_GT(pagesAtClose, 0) << "the run never reached its third page";
    EXPECT_TRUE(keptDuringRun) << "the windows stay while the run winds up";
    EXPECT_LE(surface.PageCount(), pagesAtClose + 3) << "the close cancels the run";
    EXPECT_TRUE(messages.empty()) << messages.front().text;

    // Once the run has ended, the close goes through, once, and nothing asks again.
    QCoreApplication::processEvents();
    EXPECT_FALSE(main.isVisible());
    EXPECT_FALSE(program->previewWindow().isVisible());
    EXPECT_TRUE(messages.empty()) << messages.front().text;
    EXPECT_EQ(output::run().CancelRequested, 0);
    EXPECT_TRUE(log.reports.empty()) << log.reports.front().description;
}

// A moment early in a run at which the user presses the progress window's Cancel.
struct EarlyMoment {
    const char *name;
    // Whether a run before this one left a document to clear.
    bool afterAnotherRun;
    // Whether `surface` shows the moment has come.
    bool (*reached)(const surface::Surface &surface);
};

void PrintTo(const EarlyMoment &moment, std::ostream *out) { *out << moment.name; }

class CancelEarly : public ProgramFixture, public ::testing::WithParamInterface<EarlyMoment> {};

TEST_P(CancelEarly, StopsTheRunBeforeItsFirstChapter) {
    ui::frmMain &main = start();
    tickLibrary();
    output::frmPreview &preview = program->previewWindow();
    const surface::Surface &surface = program->surfaces().preview();

    if (GetParam().afterAnotherRun) {
        whileRunning([&] {
            if (surface.PageCount() < 12) return false;
            QTest::mouseClick(preview.progressWindow->cmdAbort, Qt::LeftButton);
            return true;
        });
        main.tbMain_ButtonClick(QStringLiteral("Preview"));
        ASSERT_GE(surface.PageCount(), 12) << "the first run left a document to clear";
    }

    bool clicked = false;
    whileRunning([&] {
        if (!GetParam().reached(surface)) return false;
        QTest::mouseClick(preview.progressWindow->cmdAbort, Qt::LeftButton);
        clicked = true;
        return true;
    });
    main.tbMain_ButtonClick(QStringLiteral("Preview"));

    ASSERT_TRUE(clicked) << "the run never reached the moment";
    // Nothing of the library is written; the contents still close the document.
    EXPECT_LE(surface.PageCount(), 2);
    EXPECT_EQ(preview.cmdClose->text(), QStringLiteral("Close"));
    EXPECT_EQ(output::run().CancelRequested, 0);
    EXPECT_TRUE(log.reports.empty()) << log.reports.front().description;
}

INSTANTIATE_TEST_SUITE_P(
    Moments, CancelEarly,
    ::testing::Values(
        EarlyMoment{"BeforeTheDocumentStarts", false,
                    [](const surface::Surface &) { return !output::run().PrintingInProgress; }},
        EarlyMoment{"OnTheFirstPage", false,
                    [](const surface::Surface &s) { return output::run().PrintingInProgress && s.PageCount() <= 1; }},
        // The previous document is gone: the click waited for its clearing.
        EarlyMoment{"OnceThePreviousDocumentIsCleared", true,
                    [](const surface::Surface &s) { return output::run().PrintingInProgress && s.PageCount() <= 1; }},
        EarlyMoment{"BeforeThePreviousDocumentIsCleared", true,
                    [](const surface::Surface &) { return !output::run().PrintingInProgress; }}),
    [](const ::testing::TestParamInfo<EarlyMoment> &row) { return std::string(row.param.name); });

TEST_F(ProgramFixture, TheIndexProgressShowsInsideTheProgressWindowClearOfCancel) {
    options::Options().PrintIndex = true;
    ui::frmMain &main = start();
    tickLibrary();
    output::frmPreview &preview = program->previewWindow();
    QWidget *index = preview.indexProgressWindow;
    QPushButton *cancel = preview.progressWindow->cmdAbort;

    bool seen = false;
    bool ownWindow = false;
    QRect indexArea, cancelArea;
    whileRunning([&] {
        if (!program->preview().indexProgress.visible || index->isHidden()) return false;
        seen = true;
        ownWindow = index->isWindow();
        indexArea = QRect(index->mapToGlobal(QPoint(0, 0)), index->size());
        cancelArea = QRect(cancel->mapToGlobal(QPoint(0, 0)), cancel->size());
        // The click lands on Cancel and stops the index and the run.
        QTest::mouseClick(cancel, Qt::LeftButton);
        return true;
    });
    main.tbMain_ButtonClick(QStringLiteral("Preview"));

    ASSERT_TRUE(seen) << "the index progress never showed";
    EXPECT_FALSE(ownWindow) << "no window of its own, and so no control box";
    EXPECT_FALSE(indexArea.intersects(cancelArea))
        << "index " << indexArea.y() << "+" << indexArea.height() << ", Cancel " << cancelArea.y();
    EXPECT_TRUE(preview.progressWindow->rect().contains(preview.progressWindow->mapFromGlobal(indexArea.center())));
    EXPECT_TRUE(index->isHidden()) << "gone with the run";
    EXPECT_EQ(output::run().CancelRequested, 0);
}

} // namespace
