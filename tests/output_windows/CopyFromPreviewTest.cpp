// A right click on a line of the preview's page offers "Copy declaration" and "Copy name", which
// copy the line as the page model holds it and the name whose place is on that line.

#include "PreviewFixture.h"

#include "output/windows/PreviewPageView.h"

#include "qm/surface/Surface.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QScrollBar>
#include <QTest>

namespace {

using namespace qm;
using namespace qm::output::testing;

TEST_F(PreviewFixture, ARightClickOnADeclarationCopiesItOrItsName) {
    window->show();
    run();
    // A member's place in the document: the line its declaration begins on.
    int page = 0;
    surface::NavTarget member;
    for (int number = 1; number <= surface.PageCount() && page == 0; ++number)
        for (const surface::NavTarget &target : surface.page(number).targets)
            if (target.level == 0 && !target.title.isEmpty()) {
                page = number;
                member = target;
                break;
            }
    ASSERT_GT(page, 0) << "the gallery documents members";
    output::PreviewPageView &view = *window->surfaceView;
    view.pageTo(page);
    const auto placed = std::ranges::find_if(view.placements(), [&](const auto &p) { return p.page == page; });
    ASSERT_NE(placed, view.placements().end());
    const QPointF scrolled(view.horizontalScrollBar()->value(), view.verticalScrollBar()->value());
    // A little into the line, where its first word stands.
    const QPointF onLine = placed->rect.topLeft() - scrolled +
                           QPointF((member.x + 60) * placed->scaleX, (member.top + 60) * placed->scaleY);

    std::unique_ptr<QMenu> menu = view.copyMenuAt(onLine);
    ASSERT_NE(menu, nullptr);
    const QList<QAction *> actions = menu->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Copy declaration"));
    EXPECT_EQ(actions[1]->text(), QStringLiteral("Copy name"));

    actions[0]->trigger();
    const QString declaration = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(declaration.contains(member.title)) << declaration.toStdString();
    EXPECT_FALSE(declaration.contains(QChar(surface::ContinuationMark))) << "layout is not text";
    actions[1]->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), member.title);

    // Beside the pages, and on a page's empty bottom margin, nothing is offered.
    EXPECT_EQ(view.copyMenuAt(placed->rect.topLeft() - scrolled - QPointF(4, 4)), nullptr);
    const double bottom = surface.page(page).geometry.height - 100;
    EXPECT_EQ(view.copyMenuAt(placed->rect.topLeft() - scrolled + QPointF(10, bottom * placed->scaleY)), nullptr);
}

TEST_F(PreviewFixture, ADragSelectsLinesWhichCtrlCCopiesAndAClickTakesAway) {
    window->show();
    run();
    output::PreviewPageView &view = *window->surfaceView;
    view.pageTo(1);
    QApplication::processEvents();
    const auto placed = std::ranges::find_if(view.placements(), [](const auto &p) { return p.page == 1; });
    ASSERT_NE(placed, view.placements().end());
    const QPointF scrolled(view.horizontalScrollBar()->value(), view.verticalScrollBar()->value());
    const surface::PageGeometry &page = surface.page(1).geometry;
    const auto at = [&](double x, double y) {
        return placed->rect.topLeft() - scrolled + QPointF(x * placed->scaleX, y * placed->scaleY);
    };
    // From the top left of the text area down an inch and a half: the first lines of the page.
    const QPointF from = at(page.marginLeft, page.marginTop);
    const QPointF to = at(page.marginLeft + 1440, page.marginTop + 2160);
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, from.toPoint());
    QTest::mouseMove(view.viewport(), to.toPoint());
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, to.toPoint());
    const QString selected = view.selectedText();
    const QStringList rows = selected.split(QLatin1Char('\n'));
    EXPECT_GE(rows.size(), 2) << selected.toStdString();
    EXPECT_FALSE(rows.front().isEmpty());

    view.setFocus();
    QTest::keyClick(&view, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), selected);
    std::unique_ptr<QMenu> menu = view.copyMenuAt(from);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->actions().front()->text(), QStringLiteral("Copy selection"));

    // Dragged the other way, the same lines are selected.
    view.selectBetween(to, from);
    EXPECT_EQ(view.selectedText(), selected);

    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, to.toPoint());
    EXPECT_EQ(view.selectedText(), QString());
}

} // namespace
