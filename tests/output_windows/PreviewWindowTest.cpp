// The preview window over a document run: what it shows during and after the run, paging and
// zoom with its controls, the keys and the wheel, Cancel in the progress window, the refused
// close, and the surface's Error event.

#include "ActiveWindow.h"
#include "PreviewFixture.h"

#include "output/windows/PreviewPageView.h"
#include "output/windows/frmProgress.h"

#include <QComboBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

using qm::options::Options;
using qm::output::frmPreview;
using qm::output::PreviewPageView;
using qm::output::testing::Gallery;
using qm::output::testing::Large;
using qm::output::testing::Prototypes;

// Runs real document runs against a preview window and checks that the window, the surface and the
// options agree afterwards. State during a run can be seen only from inside it, so those tests
// register a step with whileRunning before they call run, which returns once the run is over. The
// step samples or clicks once and then answers true to stop its timer. Tests of paging and zoom
// start instead from a finished gallery preview on page 1 and drive the controls or their handlers
// directly.
class PreviewWindow : public qm::output::testing::PreviewFixture {
protected:
    // A finished preview of the gallery on page 1, the window shown.
    void preview2Pages() {
        run();
        // Three pages give paging a page between the first and the last, and the thumbnail test a
        // third page to click. A failed ASSERT returns from this helper only, not from the test
        // that called it.
        ASSERT_GE(surface.PageCount(), 3);
        surface.setPreviewPage(1);
        QApplication::processEvents();
    }
    void chooseZoomMode(int entry) {
        // The entries of the list stand in the order of the PreviewPageView modes, so a mode
        // constant serves as the index. The handler is called explicitly after the selection.
        window->cmbZoomMode->setCurrentIndex(entry);
        window->cmbZoomMode_Click();
    }
    PreviewPageView &view() { return *window->surfaceView; }
    // The view once the paints that draw the thumbnails left over, each within its time budget,
    // leave none for later (a loaded machine needs more of them).
    QImage settledPicture() {
        QImage picture;
        // The picture is taken before the pending check, so the one returned comes from the paint
        // that left nothing over. The limit turns a view that never settles into a failure instead
        // of an endless loop.
        for (int paint = 0; paint < 1000; ++paint) {
            QApplication::processEvents();
            picture = view().viewport()->grab().toImage();
            if (!view().thumbnailsPending()) break;
        }
        EXPECT_FALSE(view().thumbnailsPending());
        return picture;
    }
};

TEST_F(PreviewWindow, ARunShowsTheWindowAndItsControlsFollowTheRun) {
    EXPECT_FALSE(window->isVisible());
    bool sawRunState = false;
    // The step answers false until printing has begun, then takes one sample of the window. The
    // result is kept in a flag and checked after the run, which also shows that the step was
    // reached at all.
    whileRunning([&] {
        if (!qm::output::run().PrintingInProgress) return false;
        sawRunState = window->isVisible() && window->cmdClose->text() == "Cancel" && !window->cmdPrint->isEnabled() &&
                      window->progressWindow->isVisible() && window->buttonBar->isVisible();
        return true;
    });
    run({Large});
    EXPECT_TRUE(sawRunState);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->cmdClose->text(), "Close");
    EXPECT_TRUE(window->cmdPrint->isEnabled());
    EXPECT_FALSE(window->progressWindow->isVisible());
    // The label followed the pages as they were written; afterwards it names the page in view.
    EXPECT_EQ(surface.PreviewPage(), 1);
    EXPECT_EQ(window->lblPage->text(), "1");
    EXPECT_TRUE(reports.empty()) << reports.front().stage;
}

TEST_F(PreviewWindow, PageButtonsStayWithinTheDocument) {
    preview2Pages();
    const int last = surface.PageCount();
    struct Row {
        int from;
        int button;
        int to;
    };
    // The first and fourth rows press a button at the end of the document it points to, where the
    // page must stay as it is.
    const Row rows[] = {
        {1, frmPreview::PreviousPage, 1},   {1, frmPreview::NextPage, 2},    {2, frmPreview::PreviousPage, 1},
        {last, frmPreview::NextPage, last}, {2, frmPreview::LastPage, last}, {last, frmPreview::FirstPage, 1},
    };
    for (const Row &row : rows) {
        surface.setPreviewPage(row.from);
        QTest::mouseClick(window->cmdPage[static_cast<std::size_t>(row.button)], Qt::LeftButton);
        EXPECT_EQ(surface.PreviewPage(), row.to) << "button " << row.button << " from " << row.from;
        EXPECT_EQ(window->lblPage->text(), QString::number(row.to));
        EXPECT_EQ(view().placements().front().page, row.to);
    }
}

TEST_F(PreviewWindow, OpensWithTheZoomOfTheOptions) {
    // The options are set before the window is built, because its constructor takes the zoom and
    // the mode from them.
    Options().Zoom = 75;
    Options().ZoomMode = PreviewPageView::Stretch;
    frmPreview other(preview);
    // Only the count and the two ends are checked. Sixteen entries from 100 down to 25 fit steps
    // of 5: (100 - 25) / 5 + 1 = 16.
    EXPECT_EQ(other.cmbZoom->count(), 16);
    EXPECT_EQ(other.cmbZoom->itemText(0), "100%");
    EXPECT_EQ(other.cmbZoom->itemText(15), "25%");
    EXPECT_EQ(other.cmbZoom->currentText(), "75%");
    EXPECT_EQ(other.cmbZoomMode->currentText(), "Stretch");
    EXPECT_FALSE(other.cmbZoom->isEnabled());
    EXPECT_EQ(surface.ZoomMode(), PreviewPageView::Stretch);
}

TEST_F(PreviewWindow, ZoomListSetsTheZoomAndStoresWhatTheSurfaceTook) {
    preview2Pages();
    window->cmbZoom->setCurrentIndex(window->cmbZoom->findText("75%"));
    window->cmbZoom_Click();
    EXPECT_EQ(surface.Zoom(), 75);
    EXPECT_EQ(Options().Zoom, 75);
    // A text without a number leaves the zoom and stores it again.
    window->cmbZoom->addItem("Fit");
    window->cmbZoom->setCurrentIndex(window->cmbZoom->count() - 1);
    // Zeroing the option first makes the check below meaningful: a 75 there must have been stored
    // by this second call, not left from the first.
    Options().Zoom = 0;
    window->cmbZoom_Click();
    EXPECT_EQ(surface.Zoom(), 75);
    EXPECT_EQ(Options().Zoom, 75);
}

TEST_F(PreviewWindow, EachZoomModeLaysThePagesOutItsWay) {
    preview2Pages();
    // A known zoom of 50% is what the Percentage case measures against, and what must still be in
    // force after the other modes have been tried.
    window->cmbZoom->setCurrentIndex(window->cmbZoom->findText("50%"));
    window->cmbZoom_Click();
    // This is pixels per page unit, with 1440 units to the inch. At 96 dpi a page 12240 units wide
    // measures 816 pixels at 100% and 408 at the 50% chosen above.
    const double screen = view().viewport()->logicalDpiX() / 1440.0;
    const double pageWidth = surface.page(1).geometry.width;
    const double pageHeight = surface.page(1).geometry.height;
    const double gap = PreviewPageView::Gap;

    for (int mode = 0; mode < PreviewPageView::ModeCount; ++mode) {
        chooseZoomMode(mode);
        EXPECT_EQ(surface.ZoomMode(), mode);
        EXPECT_EQ(Options().ZoomMode, mode);
        EXPECT_EQ(window->cmbZoom->isEnabled(), mode == PreviewPageView::Percentage);
        // The size is read again for each mode, since a scroll bar that comes or goes changes the
        // room the pages have.
        const QSize viewport = view().viewport()->size();
        const auto &shown = view().placements();
        ASSERT_FALSE(shown.empty()) << mode;
        const QRectF first = shown.front().rect;
        SCOPED_TRACE(frmPreview::ZoomModeNames[mode]);
        switch (mode) {
        case PreviewPageView::Percentage:
            EXPECT_EQ(shown.size(), 1u);
            EXPECT_NEAR(first.width(), pageWidth * screen * 0.5, 0.5);
            break;
        case PreviewPageView::Thumbnails:
            EXPECT_EQ(static_cast<int>(shown.size()), surface.PageCount());
            EXPECT_NEAR(first.width(), pageWidth * screen * PreviewPageView::ThumbnailZoom / 100, 0.5);
            EXPECT_DOUBLE_EQ(shown[1].rect.top(), first.top()); // side by side in a row
            break;
        case PreviewPageView::TwoPages:
            ASSERT_EQ(shown.size(), 2u);
            EXPECT_EQ(shown[1].page, 2);
            EXPECT_GT(shown[1].rect.left(), first.right());
            EXPECT_LE(shown[1].rect.right(), viewport.width());
            break;
        case PreviewPageView::WholePage:
            // The gap is kept on both sides, hence twice its size, and half a pixel is allowed for
            // rounding. One side may stay below its limit, because the page keeps its proportions.
            EXPECT_LE(first.height(), viewport.height() - 2 * gap + 0.5);
            EXPECT_LE(first.width(), viewport.width() - 2 * gap + 0.5);
            EXPECT_NEAR(first.width() / first.height(), pageWidth / pageHeight, 0.01);
            break;
        case PreviewPageView::PageWidth: EXPECT_NEAR(first.width(), viewport.width() - 2 * gap, 0.5); break;
        case PreviewPageView::Stretch:
            // Here both sides must fill the viewport less the gaps, so the proportions of the page
            // are given up, unlike in WholePage.
            EXPECT_NEAR(first.width(), viewport.width() - 2 * gap, 0.5);
            EXPECT_NEAR(first.height(), viewport.height() - 2 * gap, 0.5);
            break;
        }
    }
    // Back to Percentage applies the zoom list's entry.
    chooseZoomMode(PreviewPageView::Percentage);
    EXPECT_EQ(surface.Zoom(), 50);
}

// Thumbnails are drawn once and kept; a new document must never show the pictures of the last.
TEST_F(PreviewWindow, ThumbnailsShowTheDocumentOfTheLastRun) {
    chooseZoomMode(PreviewPageView::Thumbnails);
    run({Prototypes, Gallery});
    const QImage first = settledPicture();
    run({Gallery, Prototypes});
    const QImage second = settledPicture();
    // Dropping the kept pictures forces the next grab to draw the second document from nothing. If
    // the earlier grab had held a thumbnail of the first document, the two images would differ.
    view().forgetRenderedPages();
    const QImage drawnAfresh = settledPicture();
    // Without this difference the comparison that follows would prove nothing, as an old picture
    // would look just like a new one.
    EXPECT_NE(first, second) << "the two documents begin differently";
    EXPECT_EQ(second, drawnAfresh);
}

TEST_F(PreviewWindow, KeysPageThroughTheUserPaging) {
    preview2Pages();
    window->show();
    // Key focus needs an active window, so the test ends here if the window cannot be activated.
    ASSERT_TRUE(qm::testing::activate(*window));
    // Wherever the focus is in the window, the paging keys page.
    QWidget *const focused[] = {view().viewport(), window->cmdClose, window->cmbZoomMode};
    for (QWidget *focus : focused) {
        SCOPED_TRACE(focus->metaObject()->className());
        // The page is set before the counting handler is installed, so that the count covers the
        // four key presses and nothing else.
        surface.setPreviewPage(1);
        int after = 0;
        surface.setAfterUserPageHandler([&] { ++after; });
        focus->setFocus();
        QTest::keyClick(focus, Qt::Key_PageDown);
        EXPECT_EQ(surface.PreviewPage(), 2);
        EXPECT_EQ(window->lblPage->text(), "2");
        QTest::keyClick(focus, Qt::Key_End);
        EXPECT_EQ(surface.PreviewPage(), surface.PageCount());
        QTest::keyClick(focus, Qt::Key_PageUp);
        EXPECT_EQ(surface.PreviewPage(), surface.PageCount() - 1);
        EXPECT_EQ(window->lblPage->text(), QString::number(surface.PageCount() - 1));
        QTest::keyClick(focus, Qt::Key_Home);
        EXPECT_EQ(surface.PreviewPage(), 1);
        EXPECT_EQ(after, 4);
        // A combo box with the focus would by itself use Page Down, End, Page Up and Home to
        // change its entry. An unchanged index shows that the window took the keys first.
        EXPECT_EQ(window->cmbZoomMode->currentIndex(), PreviewPageView::Percentage) << "the list kept its entry";
    }
}

TEST_F(PreviewWindow, FirstAndLastScrollTheThumbnailOfTheirPageIntoView) {
    run({Large});
    chooseZoomMode(PreviewPageView::Thumbnails);
    const QScrollBar &bar = *view().verticalScrollBar();
    ASSERT_GT(bar.maximum(), 0) << "more thumbnails than the view holds";
    // Placements are in the coordinates of the whole content and start at page 1 in element 0. The
    // scroll offset is taken off before comparing: a thumbnail at 3000 with the bar at 2800
    // appears at 200 in the viewport.
    const auto inView = [&](int page) {
        const QRectF shown =
            view().placements().at(static_cast<std::size_t>(page - 1)).rect.translated(0, -bar.value());
        return QRectF(view().viewport()->rect()).contains(shown);
    };
    window->cmdPage_Click(frmPreview::LastPage);
    EXPECT_EQ(window->lblPage->text(), QString::number(surface.PageCount()));
    EXPECT_TRUE(inView(surface.PageCount()));
    window->cmdPage_Click(frmPreview::FirstPage);
    EXPECT_EQ(bar.value(), 0);
    EXPECT_TRUE(inView(1));
}

// A run paints only the thumbnails it added or left. Once it ends, those left in view must all be
// drawn, though the run's last page lies out of view; those scrolled out of view must not stay
// pending, and those scrolled into view must all be drawn.
TEST_F(PreviewWindow, ThumbnailsLeftByARunSettleWhereverTheViewScrolls) {
    chooseZoomMode(PreviewPageView::Thumbnails);
    for (const bool toTheEnd : {false, true}) {
        SCOPED_TRACE(toTheEnd ? "scrolled to the end" : "at the top");
        run({Large});
        QScrollBar &bar = *view().verticalScrollBar();
        ASSERT_GT(bar.maximum(), 0) << "more thumbnails than the view holds";
        // Each round must start at the top, or the case without scrolling would not test what it
        // says.
        ASSERT_EQ(bar.value(), 0);
        // The scrolling comes right after the run, before the event loop has had a chance to draw
        // what the run left pending.
        if (toTheEnd) bar.setValue(bar.maximum());
        // The paints the view asks for itself, with no grab to paint it.
        for (int paint = 0; paint < 1000 && view().thumbnailsPending(); ++paint) QApplication::processEvents();
        EXPECT_FALSE(view().thumbnailsPending());
        const QImage settled = settledPicture();
        // The kept pictures are discarded and a paint is requested, so that the second picture is
        // drawn afresh. Equality means that no thumbnail in view was left blank or outdated.
        view().forgetRenderedPages();
        view().viewport()->update();
        EXPECT_EQ(settled, settledPicture());
    }
}

TEST_F(PreviewWindow, CtrlWheelZoomsAndTheListsFollow) {
    preview2Pages();
    window->cmbZoom->setCurrentIndex(window->cmbZoom->findText("50%"));
    window->cmbZoom_Click();
    // A delta of 120 is one notch of a usual wheel, positive when turned away from the user.
    // sendEvent delivers the event before it returns, so the results can be checked at once.
    const auto wheel = [&](int delta, Qt::KeyboardModifiers modifiers) {
        const QPointF at(50, 50);
        QWheelEvent event(at, view().viewport()->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(view().viewport(), &event);
    };
    wheel(120, Qt::ControlModifier);
    EXPECT_EQ(surface.Zoom(), 60);
    EXPECT_EQ(window->cmbZoom->currentText(), "60%");
    // Two notches back from 60 pass 50 and end at 40, which shows that the steps are equal in both
    // directions.
    wheel(-120, Qt::ControlModifier);
    wheel(-120, Qt::ControlModifier);
    EXPECT_EQ(window->cmbZoom->currentText(), "40%");

    // From a fitted mode the zoom goes on from the size shown, in Percentage.
    chooseZoomMode(PreviewPageView::WholePage);
    // The size shown has to be read before the wheel turns, because the event itself leaves the
    // fitted mode. With a step of 10, a page shown at 43% would go on to 53%.
    const int shown = view().effectiveZoom();
    wheel(120, Qt::ControlModifier);
    EXPECT_EQ(surface.ZoomMode(), PreviewPageView::Percentage);
    EXPECT_EQ(surface.Zoom(), shown + PreviewPageView::WheelZoomStep);
    EXPECT_EQ(window->cmbZoomMode->currentText(), "Percentage");
    EXPECT_TRUE(window->cmbZoom->isEnabled());

    // Without Ctrl, in Whole Page, the wheel turns the pages.
    chooseZoomMode(PreviewPageView::WholePage);
    wheel(-120, Qt::NoModifier);
    EXPECT_EQ(surface.PreviewPage(), 2);
    wheel(120, Qt::NoModifier);
    EXPECT_EQ(surface.PreviewPage(), 1);
}

TEST_F(PreviewWindow, ThumbnailClickChoosesThePage) {
    preview2Pages();
    chooseZoomMode(PreviewPageView::Thumbnails);
    // Element 2 is page 3. Its rectangle can be used as a viewport position without correction as
    // long as the view stands at the top.
    const QRectF third = view().placements().at(2).rect;
    QTest::mouseClick(view().viewport(), Qt::LeftButton, {}, third.center().toPoint());
    EXPECT_EQ(surface.PreviewPage(), 3);
    EXPECT_EQ(window->lblPage->text(), "3");
}

TEST_F(PreviewWindow, CancelInTheProgressWindowStopsTheRun) {
    run({Large, Prototypes});
    // The number of entries in an undisturbed run is the yardstick; it is copied because the next
    // run replaces the entries.
    const std::size_t fullRun = engine.contentsEntries().size();
    ASSERT_GT(fullRun, 4u);

    whileRunning([&] {
        // Waiting for a line at class level makes sure that the click lands while objects are
        // being documented, not before the work has begun.
        if (preview.progress.lines[qm::output::ProgressWindow::LevelClass].empty()) return false;
        QTest::mouseClick(window->progressWindow->cmdAbort, Qt::LeftButton);
        return true;
    });
    run({Large, Prototypes});
    EXPECT_LT(engine.contentsEntries().size(), fullRun);
    // The request must be gone after the run it stopped, or it would still stand when the next one
    // starts.
    EXPECT_EQ(qm::output::run().CancelRequested, 0);
    EXPECT_EQ(window->cmdClose->text(), "Close");
    EXPECT_TRUE(surface.PageCount() >= 1); // the contents still end the document
}

// A print run leaves the preview window hidden; its progress window is then one of its own,
// and its Cancel stops the run.
TEST_F(PreviewWindow, APrintRunShowsItsProgressAsAWindowWhoseCancelStopsIt) {
    run({Large});
    const int fullRun = surface.PageCount();
    window->hide();
    // The model keeps its own visible flag, so it is set along with hiding the widget to give the
    // print run a consistent starting state.
    preview.visible = false;

    bool ownWindowShown = false;
    int pagesAtClick = 0;
    whileRunning([&] {
        // Not before the new document has begun: until then the surface holds the last run's pages.
        if (!qm::output::run().PrintingInProgress || surface.PageCount() < 3) return false;
        ownWindowShown =
            window->progressWindow->isWindow() && window->progressWindow->isVisible() && !window->isVisible();
        // The count is taken just before the click, so the pages written afterwards can be
        // limited.
        pagesAtClick = surface.PageCount();
        QTest::mouseClick(window->progressWindow->cmdAbort, Qt::LeftButton);
        return true;
    });
    run({Large}, false);
    EXPECT_TRUE(ownWindowShown);
    // A value of 0 would mean that the step never clicked, and the limits below would then say
    // nothing about Cancel.
    ASSERT_GT(pagesAtClick, 0);
    // The run may still finish what it has begun, so up to three further pages are accepted: a
    // click at page 10 allows 13 in all.
    EXPECT_LE(surface.PageCount(), pagesAtClick + 3);
    EXPECT_LT(surface.PageCount(), fullRun);
    EXPECT_FALSE(window->progressWindow->isVisible());

    // The next preview shows the progress over the page view again.
    bool partOfThePreview = false;
    // The print run has made the progress window a top-level one, so this run has to turn it back
    // into a child of the preview.
    whileRunning([&] {
        if (!qm::output::run().PrintingInProgress) return false;
        partOfThePreview = !window->progressWindow->isWindow() && window->progressWindow->isVisible();
        return true;
    });
    run({Large});
    EXPECT_TRUE(partOfThePreview);
}

TEST_F(PreviewWindow, CloseButtonReadingCancelStopsTheRunAndKeepsTheWindow) {
    whileRunning([&] {
        if (preview.progress.lines[qm::output::ProgressWindow::LevelClass].empty()) return false;
        QTest::mouseClick(window->cmdClose, Qt::LeftButton);
        return true;
    });
    run({Gallery, Prototypes});
    EXPECT_TRUE(window->isVisible());
    // The same button has two meanings: during the run it cancelled and left the window open, and
    // now, with the run over, it closes it.
    QTest::mouseClick(window->cmdClose, Qt::LeftButton);
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(preview.visible);
}

TEST_F(PreviewWindow, ClosingDuringARunIsRefusedAndAfterItCloses) {
    bool stayed = false;
    whileRunning([&] {
        if (!qm::output::run().PrintingInProgress) return false;
        // The close is attempted from inside the run, and visibility is read straight after it,
        // since the window is visible after the run in either case.
        window->close();
        stayed = window->isVisible();
        return true;
    });
    run({Large});
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(toldUser("Please cancel preview before closing this window"));
    // The refusal is removed from the list, so that the check below concerns the second close
    // alone.
    messages.clear();
    Options().Zoom = 65; // saved as the window closes
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(preview.visible);
    EXPECT_TRUE(messages.empty());
    // The value in memory is wiped before loading, so the 65 can come only from what closing the
    // window saved.
    Options().Zoom = 0;
    Options().LoadOptions();
    EXPECT_EQ(Options().Zoom, 65);
}

TEST_F(PreviewWindow, SurfaceErrorsByCode) {
    struct Row {
        int code;
        const char *message; // "" for none
        const char *stage;   // reported stage; "" for no report
        bool cancels;
    };
    // Codes 4 and 3 tell the user, 5 cancels without a word, 6, 1 and 2 are reported, and 7 to 9
    // pass silently.
    const Row rows[] = {
        {4, "Printer is not responding", "", false},
        {5, "", "", true},
        {6, "", "Print/preview already open", false},
        {3, "Printer is not available", "", false},
        {7, "", "", false},
        {8, "", "", false},
        {9, "", "", false},
        {1, "", "Unexpected Printer error", false},
        {2, "", "Unexpected Printer error", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.code);
        messages.clear();
        reports.clear();
        // The row for code 5 leaves the flag set, so without this reset the rows after it would
        // seem to cancel as well.
        qm::output::run().CancelRequested = 0;
        surface.setErrorCode(row.code);
        window->Vp_Error();
        // An empty list is compared as an empty string, which lets "" in the table stand for no
        // message and keeps front() away from an empty list.
        EXPECT_EQ(messages.empty() ? std::string() : messages.front().text, row.message);
        EXPECT_EQ(reports.empty() ? std::string() : reports.front().stage, row.stage);
        EXPECT_EQ(qm::output::run().CancelRequested == qm::output::CancelFlagSet, row.cancels);
    }
}

} // namespace
