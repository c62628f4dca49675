// The page composer on a real surface with the preview window's page handling: column and page
// moves, paragraphs that no longer fit, token wrapping with and without continuation marks,
// over-long tokens, headings, separator rules, the cover page's border and cancellation.

#include "output/PageComposer.h"
#include "output/PreviewPages.h"
#include "output/PrinterSetup.h"
#include "output/RunState.h"

#include "FreshOptions.h"
#include "TestRunState.h"
#include "ReportLog.h"
#include "options/OptionModel.h"

#include "../surface/SurfaceTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using qm::options::Options;
using qm::output::PageComposer;
using qm::surface::Surface;
using qm::surface::TextRun;
using qm::surface::testing::lines;
using qm::surface::testing::textRuns;

// Fixture for the composer tests. The run state and options are declared first, so they are
// constructed before the surface, preview and composer and destroyed after them.
class Composer : public ::testing::Test {
    qm::testing::TestRunState runState_;
    qm::testing::FreshOptions options_;

protected:
    // Runs before each test body, on a fully built object, so the call to columns() reaches an
    // override in a derived fixture; from a constructor it would not. The text styles are defined
    // before one is applied by name, and page 1 is opened last.
    void SetUp() override {
        Options().Columns = columns();
        qm::output::InitialisePrinter(surface);
        qm::output::DefineTextStyles();
        qm::output::ApplyTextStyle("Identifier Text");
        surface.StartDocument();
    }
    virtual int columns() const { return 1; }

    // Runs on the page being written.
    std::vector<TextRun> runs() const { return textRuns(surface.pages().back()); }
    // Joins the text of all pages in writing order. A run that consists of the continuation mark
    // alone is left out, so a token split over several lines can be compared with the text that
    // was passed in.
    QString writtenText() const {
        QString text;
        for (const qm::surface::Page &page : surface.pages())
            for (const TextRun &run : textRuns(page))
                if (run.text != QString(QChar{PageComposer::ContinuationMark})) text += run.text;
        return text;
    }
    void writeLines(int count) {
        for (int i = 0; i < count; ++i) composer.PrintParagraph("line " + std::to_string(i));
    }

    qm::testing::ReportLog reports;
    Surface surface;
    qm::output::PreviewPages preview{surface};
    PageComposer composer;
};

// ---- Column and page moves ----

struct Move {
    const char *name;
    int columns;
    bool writeFirst; // a line is written before the move
    // The value 2 makes the test move to the second column first; with 1 it stays where SetUp left
    // it.
    int moveFromColumn;
    bool forcePage;
    int expectedPages;
    int expectedColumn;
};

class ColumnMove : public Composer, public ::testing::WithParamInterface<Move> {
protected:
    int columns() const override { return GetParam().columns; }
};

TEST_P(ColumnMove, GoesWhereTheColumnsAllow) {
    const Move &move = GetParam();
    if (move.moveFromColumn == 2) {
        // A line has to be written before this move, because a move with nothing written yet stays
        // where it is, as the first two rows show.
        writeLines(1);
        composer.NewPageOrColumn(0);
    }
    if (move.writeFirst) writeLines(1);
    composer.NewPageOrColumn(move.forcePage ? 1 : 0);
    EXPECT_EQ(surface.PageCount(), move.expectedPages);
    EXPECT_EQ(surface.CurrentColumn(), move.expectedColumn);
    EXPECT_EQ(surface.CurrentLine(), 1);
}

// The same start gives different results by the force flag: from column 1 of 2 a plain move goes
// to column 2 of page 1, a forced one to column 1 of page 2. With nothing written, even a forced
// move stays on page 1.
INSTANTIATE_TEST_SUITE_P(Moves, ColumnMove,
                         ::testing::Values(Move{"nothing_written_yet", 2, false, 1, false, 1, 1},
                                           Move{"nothing_written_yet_forced", 2, false, 1, true, 1, 1},
                                           Move{"column_1_of_2", 2, true, 1, false, 1, 2},
                                           Move{"column_2_of_2", 2, true, 2, false, 2, 1},
                                           Move{"column_1_of_2_forced", 2, true, 1, true, 2, 1},
                                           Move{"single_column", 1, true, 1, false, 2, 1}),
                         [](const auto &row) { return std::string(row.param.name); });

// ---- Paragraphs ----

TEST_F(Composer, AParagraphAtTheTopOfThePageStaysThereHoweverTall) {
    // 400 repeats of 17 characters make 6800 characters in one paragraph.
    std::string tall;
    for (int i = 0; i < 400; ++i) tall += "a tall paragraph ";
    composer.PrintParagraph(tall);
    EXPECT_EQ(surface.pages().front().ops.empty(), false);
    // The first run sits at the top margin of page 1, so the height of the paragraph did not push
    // it to a new page and leave an empty one behind.
    EXPECT_EQ(textRuns(surface.pages().front()).front().top, surface.MarginTop());
}

TEST_F(Composer, AParagraphMovesOnWhenTwiceItsHeightNoLongerFits) {
    composer.PrintParagraph("first");
    surface.MeasureParagraphText(QStringLiteral("next"));
    const double height = surface.MeasuredHeight();
    // Leaves room for one and a half paragraphs. One would fit, but twice the height does not, so
    // the paragraph has to go to page 2.
    surface.setCurrentY(surface.PageHeight() - surface.MarginBottom() - 1.5 * height);
    composer.PrintParagraph("next");
    ASSERT_EQ(surface.PageCount(), 2);
    EXPECT_EQ(textRuns(surface.page(2)).front().text, QStringLiteral("next"));
    EXPECT_EQ(textRuns(surface.page(2)).front().x, surface.MarginLeft());
}

TEST_F(Composer, ACancelledRunWritesNothing) {
    // The flag lives in the shared run state, so one assignment reaches both PrintParagraph and
    // DrawText. Neither may write text or move the current y position.
    qm::output::run().CancelRequested = qm::output::CancelFlagSet;
    composer.PrintParagraph("paragraph");
    composer.DrawText("token");
    EXPECT_TRUE(runs().empty());
    EXPECT_EQ(surface.CurrentY(), surface.MarginTop());
}

// ---- Tokens ----

TEST_F(Composer, AnEmptyTokenWritesNothingAndStaysPut) {
    const double x = surface.CurrentX();
    composer.DrawText("");
    EXPECT_TRUE(runs().empty());
    EXPECT_EQ(surface.CurrentX(), x);
}

TEST_F(Composer, ATokenThatJustFitsStaysOnTheLine) {
    surface.LoadTextArea();
    const std::string token = "Fits";
    // Places the token so that it ends exactly on the right edge, which still counts as fitting.
    surface.setCurrentX(surface.RectRight() - surface.MeasureWidth(QString::fromStdString(token)));
    composer.DrawText(token);
    ASSERT_EQ(runs().size(), 1u);
    EXPECT_EQ(runs().front().top, surface.MarginTop());
}

struct Wrap {
    const char *name;
    bool continuationMarks;
    double hangingIndent;
};

class TokenWrap : public Composer, public ::testing::WithParamInterface<Wrap> {};

// The token has to land below the first line. In a code line it is preceded by a separate run
// holding the continuation mark; in a description it stands alone at the left edge.
TEST_P(TokenWrap, StartsANewLineMarkedOnlyInCodeLines) {
    composer.ContinuationMarks = GetParam().continuationMarks;
    composer.HangingIndent = GetParam().hangingIndent;
    surface.LoadTextArea();
    // Leaves 100 units on the line, less than the width of the token, so it must wrap.
    surface.setCurrentX(surface.RectRight() - 100);
    composer.DrawText("Wrapped");

    // runs() returns a new vector on each call, so it is kept here for as long as the references
    // into it are used.
    const std::vector<TextRun> written = runs();
    const TextRun &token = written.back();
    EXPECT_EQ(token.text, QStringLiteral("Wrapped"));
    EXPECT_GT(token.top, surface.MarginTop());
    const QString mark(QChar{PageComposer::ContinuationMark});
    if (GetParam().continuationMarks) {
        ASSERT_EQ(written.size(), 2u);
        const TextRun &markRun = written.front();
        EXPECT_EQ(markRun.text, mark);
        EXPECT_EQ(markRun.font.family, QStringLiteral("Times New Roman"));
        EXPECT_EQ(markRun.font.pointSize, 8);
        EXPECT_EQ(markRun.color, 0u);
        const double markWidth = surface.MeasureWidth(mark); // in the token's font
        // The mark ends at the hanging indent when measured in the token's font, although it is
        // drawn in another one. With an indent of 0 it therefore starts one mark width left of the
        // text area.
        EXPECT_DOUBLE_EQ(markRun.x, surface.RectLeft() + GetParam().hangingIndent - markWidth);
        // Putting in the mark's own position, the mark widths cancel out: the token starts at the
        // left edge plus the hanging indent, the drawn width of the mark and one space.
        EXPECT_DOUBLE_EQ(token.x, markRun.x + markRun.width + surface.MeasureWidth(QStringLiteral(" ")) + markWidth);
    } else {
        ASSERT_EQ(written.size(), 1u);
        EXPECT_EQ(token.x, surface.RectLeft());
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, TokenWrap,
                         ::testing::Values(Wrap{"description", false, 0}, Wrap{"code_line", true, 0},
                                           Wrap{"indented_code_line", true, 600}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(Composer, ATokenWiderThanTheLineIsSplitByWWidthsAndLosesNothing) {
    composer.ContinuationMarks = true;
    std::string token;
    // Cycling through the alphabet makes neighbouring characters differ, so pieces that were
    // swapped or repeated would show in the comparison.
    for (int i = 0; i < 300; ++i) token += static_cast<char>('a' + i % 26);
    composer.DrawText("Start ");
    composer.DrawText(token);

    EXPECT_EQ(writtenText(), QString::fromStdString("Start " + token));
    const std::vector<TextRun> written = runs();
    // The first piece continues the line it was begun on.
    EXPECT_EQ(written[1].top, written[0].top);
    EXPECT_GT(written.back().top, written.front().top);
}

TEST_F(Composer, AColumnNarrowerThanOneCharacterStillTakesOnePerLine) {
    surface.setMarginLeft(6000);
    // The right margin leaves a column 40 units wide, narrower than a single W. The split must
    // still take one character each time, or it would make no progress.
    surface.setMarginRight(surface.PageWidth() - 6000 - 40);
    surface.LoadTextArea();
    surface.setCurrentX(surface.RectLeft());
    composer.DrawText("WWWW");
    EXPECT_EQ(writtenText(), QStringLiteral("WWWW"));
}

// ---- Headings and separators ----

TEST_F(Composer, AHeadingIndentsByItsLevel) {
    Options().Fonts.Item("Heading 2 Text").Size = 14;
    // The styles were already defined in SetUp with the old size, so they are defined again to
    // pick up the 14 points.
    qm::output::DefineTextStyles();
    composer.PrintParagraph("before");
    composer.PrintHeading(2, "Properties");
    const TextRun heading = runs().back();
    EXPECT_EQ(heading.text, QStringLiteral("Properties"));
    EXPECT_EQ(heading.font.pointSize, 14);
    // At level 2 the heading itself starts 180 units in from the margin, while the indent left
    // behind for the text that follows is 360.
    EXPECT_EQ(heading.x, surface.MarginLeft() + 180);
    EXPECT_EQ(surface.IndentLeft(), 360);
    EXPECT_TRUE(reports.reports.empty());
}

TEST_F(Composer, ASeparatorIsDrawnBelowTextButNotAtTheTopOfAColumn) {
    preview.DrawSeparatorLine();
    EXPECT_TRUE(lines(surface.pages().back()).empty());

    composer.PrintParagraph("text");
    const double y = surface.CurrentY();
    preview.DrawSeparatorLine();
    const std::vector<qm::surface::LineOp> drawn = lines(surface.pages().back());
    ASSERT_EQ(drawn.size(), 1u);
    // The rule lies 100 units below the text and stops 50 units short of each margin. The current
    // y position then moves down to the rule.
    EXPECT_EQ(drawn[0].y1, y + 100);
    EXPECT_EQ(drawn[0].y2, y + 100);
    EXPECT_EQ(drawn[0].x1, surface.MarginLeft() + 50);
    EXPECT_EQ(drawn[0].x2, surface.PageWidth() - surface.MarginRight() - 50);
    EXPECT_EQ(surface.CurrentY(), y + 100);
}

// ---- Page handling ----

TEST_F(Composer, ACoverPageHasNoBorderAndTheOthersTheOption) {
    Options().PageBorder = 4;
    Options().CoverSheetFileName = "cover.rtf";
    // Starts the document afresh, because page 1 from SetUp was opened before these options were
    // set. The final count of two pages shows that the earlier page is gone.
    surface.StartDocument();
    composer.PrintParagraph("cover");
    preview.PrepareNewPage();
    composer.PrintParagraph("body");
    surface.EndDocument();
    ASSERT_EQ(surface.PageCount(), 2);
    EXPECT_EQ(surface.page(1).border, 0);
    EXPECT_EQ(surface.page(2).border, 4);
}

TEST_F(Composer, WithoutACoverSheetEveryPageHasTheBorder) {
    Options().PageBorder = 3;
    // A file name of spaces alone counts as having no cover sheet, so page 1 gets the border as
    // well.
    Options().CoverSheetFileName = "   ";
    surface.StartDocument();
    EXPECT_EQ(surface.page(1).border, 3);
}

TEST_F(Composer, ANewPageStartsAtTheTopLeftAndPreparingDoesNotNest) {
    int shown = 0;
    // The handler runs while a page is being prepared. Without the guard the nested call would add
    // further pages and call the handler again; one call and two pages show that it does nothing.
    preview.setPageShownHandler([&] {
        ++shown;
        preview.PrepareNewPage(); // nested inside PrepareNewPage: returns at once
    });
    surface.setIndentLeft(360);
    composer.PrintParagraph("text");
    preview.PrepareNewPage();
    EXPECT_EQ(surface.PageCount(), 2);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(surface.CurrentY(), surface.MarginTop());
    EXPECT_EQ(surface.CurrentX(), surface.MarginLeft());
    // The indent survives the page change, although the current x position goes back to the bare
    // margin.
    EXPECT_EQ(surface.IndentLeft(), 360);
    EXPECT_FALSE(preview.PreparingPage());
}

TEST_F(Composer, EveryPageIsDressedWithTheValuesAtItsEnd) {
    auto &codes = Options().HeaderCodes.Item("Header Codes");
    codes.Left = "{Class Name}";
    codes.Centre = "{Blank}";
    codes.Right = "{Page Number}";
    qm::output::run().CurrentClassName = "First";
    composer.PrintParagraph("text");
    // Changed after the paragraph was written but before the page ends, so page 1 shows "Second".
    // Page 2 gets its values at EndDocument and shows "Third".
    qm::output::run().CurrentClassName = "Second";
    preview.PrepareNewPage();
    qm::output::run().CurrentClassName = "Third";
    surface.EndDocument();
    EXPECT_EQ(surface.page(1).header.text, QStringLiteral("Second| |Page 1"));
    EXPECT_EQ(surface.page(2).header.text, QStringLiteral("Third| |Page 2"));
}

} // namespace
