// Layout against the metrics of the very font the surface draws with: every expected position
// is derived from QFontMetricsF of that font and from the page geometry.
#include "SurfaceTestSupport.h"

#include <qm/surface/Fonts.h>
#include <qm/surface/Surface.h>

#include <gtest/gtest.h>

#include <QStringList>

#include <cmath>

namespace qm::surface {
namespace {

using testing::allText;
using testing::textRuns;

// Writes paragraphs and inline text to a surface, reads the resulting runs back from its pages and
// compares their positions with values computed from font metrics and page geometry. The fixture
// opens a document before each test, and the tests then change page size, font or indent before
// writing. The helpers read the surface's present state, so a value needed from before a change
// has to be saved first. The words here are separated by single spaces, which lets allText rebuild
// the paragraph exactly from its wrapped lines.
const QString Words =
    QStringLiteral("The quick brown fox jumps over the lazy dog while seven wizards quietly judge boxing "
                   "matches and the jovial sphinx of black quartz hears every vow");

class SurfaceLayout : public ::testing::Test {
protected:
    void SetUp() override {
        surface.setFont(TextFont{QStringLiteral("Liberation Serif"), 11});
        surface.StartDocument();
    }

    // Follows the surface's current font, so the result changes after setFont or setFontBold.
    QFontMetricsF metrics() const { return fontMetrics(surface.font()); }
    // LineSpacing is a percentage: at 150 a font line of 240 twips advances by 360.
    double advance() const { return metrics().lineSpacing() * surface.LineSpacing() / 100.0; }
    double textLeft() const { return surface.MarginLeft(); }
    double textRight() const { return surface.PageWidth() - surface.MarginRight(); }

    Surface surface;
};

TEST_F(SurfaceLayout, WrappedLinesFillTheColumnGreedily) {
    // The column gets the total width divided by 3.3, so the text cannot fit in three lines and
    // the test sees several wraps. The margins are added because the page width includes them.
    surface.setPageWidth(surface.MarginLeft() + surface.MarginRight() + metrics().horizontalAdvance(Words) / 3.3);
    surface.ParagraphText(Words);

    const std::vector<TextRun> runs = textRuns(surface.page(1));
    ASSERT_GE(runs.size(), 4u);
    EXPECT_EQ(allText(surface), Words);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(runs[i].text.toStdString());
        // The run's width covers just its own text; the space at which the line was broken belongs
        // to neither line.
        EXPECT_DOUBLE_EQ(runs[i].width, metrics().horizontalAdvance(runs[i].text));
        EXPECT_LE(runs[i].x + runs[i].width, textRight());
        EXPECT_DOUBLE_EQ(runs[i].x, textLeft());
        EXPECT_DOUBLE_EQ(runs[i].top, surface.MarginTop() + static_cast<double>(i) * advance());
        EXPECT_DOUBLE_EQ(runs[i].baseline, runs[i].top + metrics().ascent());
        if (i + 1 < runs.size()) {
            // Greedy: the next line's first word would not have fitted on this one.
            const QString withNextWord = runs[i].text + u' ' + runs[i + 1].text.section(u' ', 0, 0);
            EXPECT_GT(metrics().horizontalAdvance(withNextWord), textRight() - textLeft());
        }
    }
}

TEST_F(SurfaceLayout, ContinuationLinesStartAtTheIndentAndTheFirstAtCurrentX) {
    surface.setIndentLeft(360);
    // Has to follow setIndentLeft: on an empty line a new indent moves the starting point, so the
    // opposite order would start the first line at 360 as well.
    surface.setCurrentX(textLeft());
    surface.setPageWidth(surface.MarginLeft() + surface.MarginRight() + metrics().horizontalAdvance(Words) / 2.5);
    surface.ParagraphText(Words);

    const std::vector<TextRun> runs = textRuns(surface.page(1));
    ASSERT_GE(runs.size(), 3u);
    EXPECT_DOUBLE_EQ(runs[0].x, textLeft());
    for (std::size_t i = 1; i < runs.size(); ++i) EXPECT_DOUBLE_EQ(runs[i].x, textLeft() + 360);
    // The next paragraph starts from the indent; the position set by hand served one line.
    EXPECT_DOUBLE_EQ(surface.CurrentX(), textLeft() + 360);
}

TEST_F(SurfaceLayout, ANewIndentTakesEffectFromTheNextTextWritten) {
    surface.ParagraphText(QStringLiteral("heading"));
    surface.setIndentLeft(360); // nothing on the line yet: it starts at the new indent
    surface.InlineText(QStringLiteral("member"));
    surface.setIndentLeft(720); // the line has text: it stays where it is
    // Ends the line that "member" began, so it becomes runs[2] and the new indent first shows in
    // runs[3].
    surface.ParagraphText(QStringLiteral(" more"));
    surface.ParagraphText(QStringLiteral("next"));

    const std::vector<TextRun> runs = textRuns(surface.page(1));
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_DOUBLE_EQ(runs[1].x, textLeft() + 360);
    EXPECT_DOUBLE_EQ(runs[3].x, textLeft() + 720);
}

TEST_F(SurfaceLayout, LineSpacingAndSpaceAfterMoveTheNextParagraph) {
    surface.setLineSpacing(150);
    surface.setSpaceAfter(120);
    surface.ParagraphText(QStringLiteral("first"));
    surface.ParagraphText(QStringLiteral("second"));

    const std::vector<TextRun> runs = textRuns(surface.page(1));
    ASSERT_EQ(runs.size(), 2u);
    // The percentage scales the font's line height but not the space after: a line of 240 twips
    // gives 240 * 1.5 + 120 = 480.
    EXPECT_DOUBLE_EQ(runs[1].top - runs[0].top, metrics().lineSpacing() * 1.5 + 120);
    EXPECT_EQ(surface.CurrentLine(), 3);
}

TEST_F(SurfaceLayout, InlineTextAdvancesCurrentXByTheMeasuredWidth) {
    // Saved before bold is switched on, since metrics() would afterwards measure with the bold
    // font.
    const QFontMetricsF regular = metrics();
    const double start = surface.CurrentX();
    surface.InlineText(QStringLiteral("Dim "));
    surface.setFontBold(true);
    const QFontMetricsF bold = metrics();
    surface.InlineText(QStringLiteral("Value"));

    const std::vector<TextRun> runs = textRuns(surface.page(1));
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_DOUBLE_EQ(runs[1].x, start + regular.horizontalAdvance(QStringLiteral("Dim ")));
    EXPECT_TRUE(runs[1].font.bold);
    EXPECT_DOUBLE_EQ(surface.CurrentX(), runs[1].x + bold.horizontalAdvance(QStringLiteral("Value")));
    // Makes sure the two fonts really measure differently; otherwise the position checks could not
    // tell which one was used.
    EXPECT_GT(bold.horizontalAdvance(QStringLiteral("Value")), regular.horizontalAdvance(QStringLiteral("Value")));
    EXPECT_DOUBLE_EQ(surface.CurrentY(), surface.MarginTop());
    EXPECT_DOUBLE_EQ(surface.MeasureWidth(QStringLiteral("Value")), bold.horizontalAdvance(QStringLiteral("Value")));
}

TEST_F(SurfaceLayout, RunsOfDifferentSizesOnOneLineShareTheTallestBaseline) {
    const TextFont small{QStringLiteral("Liberation Serif"), 8};
    const TextFont large{QStringLiteral("Liberation Sans"), 20};
    surface.setFont(small);
    surface.InlineText(QStringLiteral("small "));
    surface.setFont(large);
    surface.InlineText(QStringLiteral("LARGE"));
    surface.setFont(small);
    surface.ParagraphText(QStringLiteral(" small again"));
    surface.ParagraphText(QStringLiteral("next line"));

    const std::vector<TextRun> runs = textRuns(surface.page(1));
    ASSERT_EQ(runs.size(), 4u);
    // The first small run is written before the large font is known, yet it must end up on the
    // large font's baseline. Placing each run by its own ascent would leave the small ones too
    // high.
    const double baseline = surface.MarginTop() + fontMetrics(large).ascent();
    for (std::size_t i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(runs[i].baseline, baseline) << runs[i].text.toStdString();
    // The tallest font also decides how far the line advances. No percentage is applied here, so
    // the expectation relies on the surface starting at a line spacing of 100.
    EXPECT_DOUBLE_EQ(runs[3].top, surface.MarginTop() + fontMetrics(large).lineSpacing());
    EXPECT_DOUBLE_EQ(runs[3].baseline, runs[3].top + fontMetrics(small).ascent());
}

TEST_F(SurfaceLayout, AParagraphAfterInlineTextContinuesOnThatLine) {
    surface.InlineText(QStringLiteral("Sub "));
    surface.ParagraphText(QStringLiteral("Main()"));

    const std::vector<TextRun> runs = textRuns(surface.page(1));
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_DOUBLE_EQ(runs[1].top, runs[0].top);
    // The second run begins exactly where the first ends; the space between the words is part of
    // "Sub ".
    EXPECT_DOUBLE_EQ(runs[1].x, runs[0].x + runs[0].width);
    EXPECT_DOUBLE_EQ(surface.CurrentY(), surface.MarginTop() + advance());
}

TEST_F(SurfaceLayout, AWordWiderThanTheColumnIsSplitAndNothingIsLost) {
    const QString longWord = QStringLiteral("Supercalifragilisticexpialidocious");
    // A third of the word's width forces at least three pieces, with no space at which to break.
    surface.setPageWidth(surface.MarginLeft() + surface.MarginRight() + metrics().horizontalAdvance(longWord) / 3);
    surface.ParagraphText(longWord);

    const std::vector<TextRun> runs = textRuns(surface.page(1));
    ASSERT_GE(runs.size(), 3u);
    QString joined;
    for (const TextRun &run : runs) {
        // Joined without a separator, unlike allText, because the pieces belong to one word.
        joined += run.text;
        EXPECT_LE(run.width, textRight() - textLeft());
    }
    EXPECT_EQ(joined, longWord);
}

TEST_F(SurfaceLayout, MeasureParagraphTextCountsTheWrappedLines) {
    surface.setPageWidth(surface.MarginLeft() + surface.MarginRight() + metrics().horizontalAdvance(Words) / 3.3);
    surface.setSpaceAfter(60);
    surface.MeasureParagraphText(Words);
    const double measured = surface.MeasuredHeight();
    const double before = surface.CurrentY();
    surface.ParagraphText(Words);

    EXPECT_DOUBLE_EQ(measured, surface.CurrentY() - before);
    // Also catches a measurement that writes: its runs would be on the page too and double the
    // count. The space after is added once for the paragraph, not for each line.
    EXPECT_DOUBLE_EQ(measured, static_cast<double>(textRuns(surface.page(1)).size()) * advance() + 60);
}

TEST_F(SurfaceLayout, MeasureHeightCountsLinesAtSingleSpacing) {
    // A spacing of 200 would double both results if MeasureHeight took it into account.
    surface.setLineSpacing(200);
    EXPECT_DOUBLE_EQ(surface.MeasureHeight(QStringLiteral("Tg")), metrics().lineSpacing());
    EXPECT_DOUBLE_EQ(surface.MeasureHeight(QStringLiteral("one\ntwo")), 2 * metrics().lineSpacing());
}

TEST_F(SurfaceLayout, AFullTextAreaContinuesOnANewPage) {
    const double area = surface.PageHeight() - surface.MarginTop() - surface.MarginBottom();
    // Rounded down because a line must fit whole: an area of 1000 with an advance of 300 holds 3
    // lines, and the fourth opens page 2. This counts on no space after being in force.
    const int linesPerPage = static_cast<int>(std::floor(area / advance()));
    for (int i = 1; i <= linesPerPage + 1; ++i) surface.ParagraphText(QStringLiteral("line %1").arg(i));

    ASSERT_EQ(surface.PageCount(), 2);
    const std::vector<TextRun> first = textRuns(surface.page(1));
    const std::vector<TextRun> second = textRuns(surface.page(2));
    ASSERT_EQ(first.size(), static_cast<std::size_t>(linesPerPage));
    EXPECT_LE(first.back().top + advance(), surface.PageHeight() - surface.MarginBottom());
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].text, QStringLiteral("line %1").arg(linesPerPage + 1));
    EXPECT_DOUBLE_EQ(second[0].top, surface.MarginTop());
    EXPECT_EQ(surface.CurrentLine(), 2);
}

TEST_F(SurfaceLayout, AParagraphTallerThanTheAreaAtTheTopOfAPageBreaksBetweenItsLines) {
    // Two lines fit and the third does not, so the break must fall inside the paragraph rather
    // than before it.
    surface.setPageHeight(surface.MarginTop() + surface.MarginBottom() + 2.5 * advance());
    surface.setPageWidth(surface.MarginLeft() + surface.MarginRight() + metrics().horizontalAdvance(Words) / 4.5);
    surface.ParagraphText(Words);

    ASSERT_GE(surface.PageCount(), 2);
    EXPECT_EQ(textRuns(surface.page(1)).size(), 2u);
    EXPECT_EQ(allText(surface), Words);
}

TEST_F(SurfaceLayout, AFirstLineTallerThanTheAreaStaysOnItsPage) {
    // Half a line of room is too little on any page of this height, so moving the line on would
    // never find a place for it.
    surface.setPageHeight(surface.MarginTop() + surface.MarginBottom() + advance() / 2);
    surface.ParagraphText(QStringLiteral("too tall"));
    EXPECT_EQ(surface.PageCount(), 1);
    EXPECT_EQ(textRuns(surface.page(1)).size(), 1u);
}

TEST_F(SurfaceLayout, WritingWithoutADocumentDoesNothing) {
    // The fixture's surface already has an open document, so a fresh one without StartDocument is
    // needed.
    Surface closed;
    closed.ParagraphText(QStringLiteral("lost"));
    closed.InlineText(QStringLiteral("lost"));
    closed.DrawLine(0, 0, 100, 100);
    closed.BreakPage();
    closed.EndDocument();
    EXPECT_EQ(closed.PageCount(), 0);
    EXPECT_DOUBLE_EQ(closed.CurrentY(), 0);
}

} // namespace
} // namespace qm::surface
