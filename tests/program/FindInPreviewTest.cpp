// Find in the preview, over a document of some 235 pages: Ctrl+F, a name, Enter; the page that
// holds it is shown, with the place marked and the count, and F3 and Shift+F3 step on and back.

#include "ProgramFixture.h"

#include "mainwindow/frmMain.h"
#include "output/windows/PreviewPageView.h"
#include "output/windows/frmPreview.h"

#include "qm/surface/Surface.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

using namespace qm;
using namespace qm::testing;

// The page where the document's own target named `title` lies (what its outline leads to).
int pageOfTarget(const surface::Surface &surface, const QString &title) {
    for (int number = 1; number <= surface.PageCount(); ++number)
        for (const surface::NavTarget &target : surface.page(number).targets)
            if (target.title == title) return number;
    return 0;
}

TEST_F(ProgramFixture, FindShowsANameFarIntoTheDocumentAndStepsOn) {
    ui::frmMain &main = start();
    tickLibrary();
    options::Options().PrintIndex = true;
    main.tbMain_ButtonClick(QStringLiteral("Preview"));
    output::frmPreview &preview = program->previewWindow();
    const surface::Surface &surface = program->surfaces().preview();
    // The last class: its heading lies far into the body, the index names it after that.
    const int heading = pageOfTarget(surface, QStringLiteral("Thing124"));
    ASSERT_GT(heading, 150) << "of " << surface.PageCount();

    preview.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&preview));
    QTest::keyClick(&preview, Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(preview.findBar->isVisible());
    ASSERT_TRUE(preview.txtFind->hasFocus());
    QTest::keyClicks(preview.txtFind, QStringLiteral("thing124"));
    QTest::keyClick(preview.txtFind, Qt::Key_Return);

    EXPECT_EQ(surface.PreviewPage(), heading);
    EXPECT_EQ(preview.lblPage->text(), QString::number(heading));
    const QString first = preview.lblFindCount->text();
    EXPECT_TRUE(first.startsWith(QStringLiteral("1 of "))) << first.toStdString();
    const QRectF mark = preview.surfaceView->foundInViewport();
    EXPECT_FALSE(mark.isEmpty());
    EXPECT_TRUE(QRectF(preview.surfaceView->viewport()->rect()).contains(mark)) << "scrolled into view";

    // F3 goes on, past the body, to the index; Shift+F3 comes back.
    QTest::keyClick(&preview, Qt::Key_F3);
    int later = surface.PreviewPage();
    for (int step = 0; step < 20 && later <= heading; ++step) {
        QTest::keyClick(&preview, Qt::Key_F3);
        later = surface.PreviewPage();
    }
    EXPECT_GT(later, heading) << "a later hit, in the index";
    QTest::keyClick(preview.txtFind, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_LE(surface.PreviewPage(), later);

    // Escape closes the bar and takes the mark away; the next Escape closes the window.
    QTest::keyClick(&preview, Qt::Key_Escape);
    EXPECT_FALSE(preview.findBar->isVisible());
    EXPECT_EQ(preview.surfaceView->foundPage(), 0);
    QTest::keyClick(&preview, Qt::Key_Escape);
    EXPECT_FALSE(preview.isVisible());
    EXPECT_TRUE(log.reports.empty()) << log.reports.front().description;
}

TEST_F(ProgramFixture, FindSaysWhenNothingMatchesAndItsBoxTakesPlusAndMinusAsText) {
    ui::frmMain &main = start();
    tickLibrary();
    main.tbMain_ButtonClick(QStringLiteral("Preview"));
    output::frmPreview &preview = program->previewWindow();
    preview.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&preview));
    // On the pages, + and - zoom in and out.
    const int before = program->surfaces().preview().Zoom();
    preview.surfaceView->setFocus();
    QTest::keyClick(preview.surfaceView, Qt::Key_Plus);
    EXPECT_GT(program->surfaces().preview().Zoom(), before);
    QTest::keyClick(preview.surfaceView, Qt::Key_Minus);
    EXPECT_EQ(program->surfaces().preview().Zoom(), before);
    preview.showFindBar();
    // + and - zoom the pages, but in the find box they are text like any other.
    const int zoom = program->surfaces().preview().Zoom();
    QTest::keyClicks(preview.txtFind, QStringLiteral("no such+name-anywhere"));
    EXPECT_EQ(preview.txtFind->text(), QStringLiteral("no such+name-anywhere"));
    EXPECT_EQ(program->surfaces().preview().Zoom(), zoom);
    QTest::keyClick(preview.txtFind, Qt::Key_Return);
    EXPECT_EQ(preview.lblFindCount->text(), QStringLiteral("Not found"));
    EXPECT_EQ(program->surfaces().preview().PreviewPage(), 1);
    EXPECT_EQ(preview.surfaceView->foundPage(), 0);
}

} // namespace
