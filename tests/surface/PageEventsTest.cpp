/*
 * Checks when a Surface raises its new-page and end-page events, and where text lands when pages
 * or columns break. The fixture hooks both events, logs them in order and passes control to an
 * optional action that a test sets, so a test can write or break pages from inside an event. Tests
 * drive the surface through StartDocument, text or break calls and EndDocument, then compare the
 * log, the counters and the text runs of finished pages. The last test works without the fixture
 * and checks the column rectangles against fixed numbers.
 */
#include "SurfaceTestSupport.h"

#include <qm/surface/Surface.h>

#include <gtest/gtest.h>

#include <QStringList>

namespace qm::surface {
namespace {

using testing::textRuns;

// Records every event as "New 2" / "End 1" with the page current while it ran.
class PageEvents : public ::testing::Test {
protected:
    // The handlers look up onNew and onEnd at the time of the event, so a test may set them after
    // SetUp, but must do so before the call that raises the event. Logging comes before the
    // action, so when an action breaks the page, the outer event is listed ahead of those it
    // causes.
    void SetUp() override {
        surface.setNewPageHandler([this] {
            log << QStringLiteral("New %1").arg(surface.CurrentPage());
            if (onNew) onNew();
        });
        surface.setEndPageHandler([this] {
            log << QStringLiteral("End %1").arg(surface.CurrentPage());
            if (onEnd) onEnd();
        });
    }

    Surface surface;
    QStringList log;
    // Left empty by tests that only log; the handlers check for that because calling an empty
    // std::function throws.
    std::function<void()> onNew;
    std::function<void()> onEnd;
};

TEST_F(PageEvents, EachPageIsBegunAndEndedInOrder) {
    surface.StartDocument();
    surface.BreakPage();
    surface.EndDocument();
    // A second EndDocument must add nothing to the log: page 2 has already ended.
    surface.EndDocument();
    EXPECT_EQ(log, (QStringList{"New 1", "End 1", "New 2", "End 2"}));
    EXPECT_EQ(surface.PageCount(), 2);
    EXPECT_FALSE(surface.isDocumentOpen());
}

TEST_F(PageEvents, EndDocumentWithoutADocumentRaisesNothing) {
    surface.EndDocument();
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(surface.PageCount(), 0);
}

TEST_F(PageEvents, AFullPageRaisesTheEventsFromInsideParagraphText) {
    // Room for one and a half lines: the first paragraph fits, the second would need two.
    surface.setPageHeight(surface.MarginTop() + surface.MarginBottom() + 1.5 * surface.MeasureHeight("Tg"));
    surface.StartDocument();
    surface.ParagraphText(QStringLiteral("first"));
    // This marker shows that filling the page raises nothing by itself; the break waits for the
    // next text that doesn't fit.
    log << QStringLiteral("between");
    surface.ParagraphText(QStringLiteral("second"));
    EXPECT_EQ(log, (QStringList{"New 1", "between", "End 1", "New 2"}));
    ASSERT_EQ(textRuns(surface.page(2)).size(), 1u);
    EXPECT_EQ(textRuns(surface.page(2))[0].text, QStringLiteral("second"));
}

TEST_F(PageEvents, AHandlerWritesOntoTheNewPageBeforeTheTextThatCausedIt) {
    onNew = [this] {
        // Without the page check the line would also go onto page 1 and take the room meant for
        // "one" and "two".
        if (surface.CurrentPage() > 1) surface.ParagraphText(QStringLiteral("continued"));
    };
    // Two lines fit, so "three" causes the break and must land below the handler's line.
    surface.setPageHeight(surface.MarginTop() + surface.MarginBottom() + 2.5 * surface.MeasureHeight("Tg"));
    surface.StartDocument();
    surface.ParagraphText(QStringLiteral("one"));
    surface.ParagraphText(QStringLiteral("two"));
    surface.ParagraphText(QStringLiteral("three"));

    const std::vector<TextRun> second = textRuns(surface.page(2));
    ASSERT_EQ(second.size(), 2u);
    EXPECT_EQ(second[0].text, QStringLiteral("continued"));
    EXPECT_EQ(second[1].text, QStringLiteral("three"));
    EXPECT_GT(second[1].top, second[0].top);
}

TEST_F(PageEvents, AnEndPageHandlerStillWritesOntoThePageThatEnds) {
    onEnd = [this] { surface.InlineText(QStringLiteral("end of %1").arg(surface.CurrentPage())); };
    surface.StartDocument();
    surface.BreakPage();
    surface.EndDocument();
    ASSERT_EQ(textRuns(surface.page(1)).size(), 1u);
    EXPECT_EQ(textRuns(surface.page(1))[0].text, QStringLiteral("end of 1"));
    EXPECT_EQ(textRuns(surface.page(2))[0].text, QStringLiteral("end of 2"));
}

TEST_F(PageEvents, HandlersThatBreakPagesNestOnlySoDeep) {
    // With a bound of 3, New 1, New 2 and New 3 would be logged, and the break made inside New 3
    // would still add page 4, silently. Hence one page more than there are events.
    onNew = [this] { surface.BreakPage(); };
    surface.StartDocument();

    // Each nested NewPage breaks again until the depth bound stops raising events.
    EXPECT_EQ(surface.PageCount(), Surface::MaxEventDepth + 1);
    // count matches whole entries, so "New 10" is not taken for "New 1", while filter below
    // matches part of an entry and leaves out the "End" ones.
    EXPECT_EQ(log.count(QStringLiteral("New 1")), 1);
    EXPECT_EQ(log.filter(QStringLiteral("New")).size(), Surface::MaxEventDepth);
}

TEST_F(PageEvents, ColumnBreaksStayOnThePageUntilTheLastColumn) {
    surface.setColumns(2);
    surface.StartDocument();
    surface.ParagraphText(QStringLiteral("left"));
    surface.BreakColumn();
    EXPECT_EQ(surface.CurrentColumn(), 2);
    EXPECT_EQ(surface.CurrentLine(), 1);
    EXPECT_EQ(surface.PageCount(), 1);
    surface.ParagraphText(QStringLiteral("right"));
    // Column 2 is the last, so this break ends the page and returns to column 1.
    surface.BreakColumn();
    EXPECT_EQ(surface.PageCount(), 2);
    EXPECT_EQ(surface.CurrentColumn(), 1);
    EXPECT_EQ(log, (QStringList{"New 1", "End 1", "New 2"}));

    // Column 2 starts one column width plus the spacing to the right of the left margin.
    const double area = surface.PageWidth() - surface.MarginLeft() - surface.MarginRight();
    const double width = (area - surface.ColumnSpacing()) / 2;
    const std::vector<TextRun> runs = textRuns(surface.page(1));
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_DOUBLE_EQ(runs[0].x, surface.MarginLeft());
    EXPECT_DOUBLE_EQ(runs[1].x, surface.MarginLeft() + width + surface.ColumnSpacing());
    EXPECT_DOUBLE_EQ(runs[1].top, surface.MarginTop());
}

TEST_F(PageEvents, AFullColumnContinuesInTheNextColumnThenOnANewPage) {
    surface.setColumns(2);
    // One line fits in each column: "a" and "b" fill page 1 side by side, and "c" opens page 2.
    surface.setPageHeight(surface.MarginTop() + surface.MarginBottom() + 1.5 * surface.MeasureHeight("Tg"));
    surface.StartDocument();
    for (const char *text : {"a", "b", "c"}) surface.ParagraphText(QString::fromLatin1(text));

    // Loaded after the text, so that RectLeft reflects the column where "c" ended up.
    surface.LoadTextArea();
    EXPECT_EQ(surface.PageCount(), 2);
    const std::vector<TextRun> first = textRuns(surface.page(1));
    ASSERT_EQ(first.size(), 2u);
    EXPECT_DOUBLE_EQ(first[1].top, first[0].top);
    EXPECT_GT(first[1].x, first[0].x);
    EXPECT_EQ(textRuns(surface.page(2))[0].text, QStringLiteral("c"));
    EXPECT_DOUBLE_EQ(surface.RectLeft(), surface.MarginLeft());
}

TEST(TextArea, FollowsTheCurrentColumn) {
    // A sheet 10000 wide with margins of 1000 and 600 leaves 8400; less two gaps of 300, three
    // columns of 2600 each.
    struct Row {
        int column;
        double left;
        double right;
    };
    // Each left edge is 2600 + 300 beyond the one before, and the last right edge, 9400, is the
    // sheet width less the right margin.
    const Row rows[] = {{1, 1000, 3600}, {2, 3900, 6500}, {3, 6800, 9400}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.column);
        Surface surface;
        surface.setPageWidth(10000);
        surface.setPageHeight(8000);
        surface.setMarginLeft(1000);
        surface.setMarginRight(600);
        surface.setMarginTop(800);
        surface.setMarginBottom(500);
        surface.setColumns(3);
        surface.setColumnSpacing(300);
        surface.StartDocument();
        // Breaks one time fewer than the column number, so column 1 needs none and column 3 is
        // reached without leaving page 1.
        for (int column = 1; column < row.column; ++column) surface.BreakColumn();
        surface.LoadTextArea();
        EXPECT_DOUBLE_EQ(surface.RectLeft(), row.left);
        EXPECT_DOUBLE_EQ(surface.RectRight(), row.right);
        EXPECT_DOUBLE_EQ(surface.RectTop(), 800);
        // 8000 less the bottom margin of 500.
        EXPECT_DOUBLE_EQ(surface.RectBottom(), 7500);
        // Text of this column begins where its area does.
        surface.ParagraphText(QStringLiteral("here"));
        const std::vector<TextRun> runs = textRuns(surface.page(1));
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_DOUBLE_EQ(runs[0].x, row.left);
        EXPECT_DOUBLE_EQ(runs[0].top, 800);
    }
}

} // namespace
} // namespace qm::surface
