// The table texts that clsGrid gathers for the surface: column format, header and rows.

#include "DocumentFixture.h"
#include "engine/clsGrid.h"

#include <cmath>

namespace qm::engine::testing {
namespace {

// Each test begins with a started document and a grid initialised on that document's surface.
class ClsGridTest : public DocumentFixture {
protected:
    void SetUp() override {
        DocumentFixture::SetUp();
        startDocument();
        grid.Initialise(surface);
    }

    // What SetColumns makes of a relative width out of `total`.
    double usableWidth() {
        // The text area is loaded before its edges are read. The grid's margin then comes off, and
        // the relative widths share what remains.
        surface.LoadTextArea();
        return surface.RectRight() - surface.RectLeft() - clsGrid::ColumnMarginTwips;
    }
    QString width(double relative, double total) {
        // The expected text needs the same rounding to whole twips as the column format. A
        // relative width of 10 out of 100 is a tenth of the usable width, rounded to the nearest
        // integer.
        return QString::number(std::lrint(usableWidth() * relative / total));
    }

    clsGrid grid;
};

TEST_F(ClsGridTest, ColumnFormatSplitsTheUsableWidthByRelativeWidths) {
    // The widths add up to 100. A leading > or ^ is carried into the format, a width without a
    // mark gets <, and the spaces around the numbers drop out.
    grid.SetColumns({"> 10", "35", " 20 ", "^ 35"});
    EXPECT_EQ(grid.columnFormat(),
              ">" + width(10, 100) + "\t<" + width(35, 100) + "\t<" + width(20, 100) + "\t^" + width(35, 100) + "\r");
    EXPECT_EQ(surface.TableSeparators(), QStringLiteral("\t\r"));
}

TEST_F(ClsGridTest, BadColumnFormatKeepsTheColumnsBefore) {
    grid.SetColumns({"95"});
    const QString before = grid.columnFormat();
    // A width that is no number, a mark without a width, and a zero width must each leave the
    // single 95 column in place, without a report.
    for (const char *bad : {"> wide", ">", "0"}) {
        grid.SetColumns({bad});
        EXPECT_EQ(grid.columnFormat(), before) << bad;
    }
    EXPECT_TRUE(reports.empty());
}

struct HeaderCase {
    const char *name;
    std::vector<std::string> texts;
    QString header;
};

class ClsGridHeaderTest : public ClsGridTest, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(ClsGridHeaderTest, HeaderEndsWithARowSeparator) {
    // A single text of one letter counts as no header, so "A" gives the bare row separator just as
    // an empty list does, while "AB" is kept.
    grid.SetHeader(GetParam().texts);
    EXPECT_EQ(grid.header(), GetParam().header);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ClsGridHeaderTest,
    ::testing::Values(HeaderCase{"FourColumns", {"Page #", "Name", "Type", "Class"}, "Page #\tName\tType\tClass\r"},
                      HeaderCase{"TwoLetters", {"AB"}, "AB\r"}, HeaderCase{"OneLetterIsNoHeader", {"A"}, "\r"},
                      HeaderCase{"None", {}, "\r"}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(ClsGridTest, CellsCloseARowAtTheLastColumnAcrossCalls) {
    // With three columns, d is the fourth cell: it opens the second row and has no separator after
    // it until e arrives. The sixth cell, f, closes that row with a carriage return.
    grid.SetColumns({"1", "1", "1"});
    grid.AddColumns({"a", "b"});
    grid.AddColumns({"c", "d"});
    EXPECT_EQ(grid.body(), QStringLiteral("a\tb\tc\rd"));
    grid.AddColumns({"e", "f"});
    EXPECT_EQ(grid.body(), QStringLiteral("a\tb\tc\rd\te\tf\r"));

    // Setting the columns anew drops the cells gathered so far.
    grid.SetColumns({"1"});
    EXPECT_TRUE(grid.body().isEmpty());
}

TEST_F(ClsGridTest, PrintGridRestoresIndentAndEmptiesTheBody) {
    // A non-zero indent tells restoring the old value apart from resetting it to zero.
    surface.setIndentLeft(360);
    grid.SetColumns({"1", "1"});
    grid.AddColumns({"a", "b"});
    grid.PrintGrid("TOC Text", 2);

    EXPECT_TRUE(grid.body().isEmpty());
    EXPECT_EQ(surface.IndentLeft(), 360);
    EXPECT_EQ(surface.CurrentX(), 360);
    EXPECT_EQ(surface.SpaceAfter(), 10);
    const std::vector<surface::TextRun> runs = surface::testing::textRuns(surface.page(1));
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].text, QStringLiteral("a"));
    // Indented by two steps from the column's edge, plus the cell's padding.
    EXPECT_EQ(runs[0].x, surface.columnLeft(1) + 2 * clsGrid::IndentStepTwips + surface::Surface::TableCellPadding);
}

TEST_F(ClsGridTest, UnknownFontCategoryWritesNothing) {
    grid.SetColumns({"1"});
    grid.AddColumns({"a"});
    grid.PrintGrid("No Such Text", 1);
    EXPECT_TRUE(surface::testing::textRuns(surface.page(1)).empty());
    EXPECT_TRUE(reports.empty());
}

} // namespace
} // namespace qm::engine::testing
