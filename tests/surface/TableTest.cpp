// Tables as the contents and the index write them: cells by TAB, rows by CR, the column format an
// alignment code and a width in twips per column. Expected positions come from QFontMetricsF of
// the cell's font and from the column widths handed in.
#include "SurfaceTestSupport.h"

#include <qm/surface/Fonts.h>
#include <qm/surface/Surface.h>

#include <gtest/gtest.h>

#include <cmath>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace qm::surface {
namespace {

using testing::lines;
using testing::textRuns;

// Writes tables to a surface and checks where the cell texts, borders and page breaks land. A test
// calls StartTable, hands AddTable the column format, header and body as separated text, may
// adjust cells with TableCell, and calls EndTable before it reads the page. The results are looked
// up by text: this helper returns the first run whose whole text matches, or nothing, so a cell to
// be found needs a text of its own and must not have wrapped. Derived fixtures add alignment
// codes, cell widths and page breaking to the common setup.
std::optional<TextRun> findRun(const Page &page, const QString &text) {
    for (const TextRun &run : textRuns(page))
        if (run.text == text) return run;
    return std::nullopt;
}

class Table : public ::testing::Test {
protected:
    void SetUp() override {
        surface.setFont(TextFont{QStringLiteral("Liberation Sans"), 10});
        // The first character separates cells and the second ends rows. The format, header and
        // body strings in these tests are all written with this pair.
        surface.setTableSeparators(QStringLiteral("\t\r"));
        surface.StartDocument();
    }

    // Takes the font as an argument because cells can be given a font other than the surface's
    // current one.
    double advance(const TextFont &font) const {
        return fontMetrics(font).lineSpacing() * surface.LineSpacing() / 100.0;
    }
    double width(const QString &text, const TextFont &font) const { return fontMetrics(font).horizontalAdvance(text); }
    // Left edge of a table without an indent of its own; TableSetting::Indent is added on top of
    // it.
    double left() const { return surface.MarginLeft() + surface.IndentLeft(); }

    Surface surface;
};

TEST_F(Table, HeaderAndBodyRowsStackInColumnsOfTheGivenWidths) {
    // Read before the table is written, because EndTable leaves CurrentY below it.
    const double top = surface.CurrentY();
    surface.StartTable();
    surface.AddTable(QStringLiteral("<2000\t<3000\r"), QStringLiteral("Name\tKind\r"),
                     QStringLiteral("Caption\tProperty\rRefresh\tMethod\r"));
    surface.EndTable();

    const TextFont font = surface.font();
    const Page &page = surface.page(1);
    // Rows count from the header as 0, and cellLeft is the sum of the widths of the columns before
    // the cell, so the second column starts at 2000.
    struct Cell {
        const char *text;
        int row;
        double cellLeft;
    };
    const Cell cells[] = {
        {"Name", 0, 0},        {"Kind", 0, 2000}, {"Caption", 1, 0},
        {"Property", 1, 2000}, {"Refresh", 2, 0}, {"Method", 2, 2000},
    };
    for (const Cell &cell : cells) {
        SCOPED_TRACE(cell.text);
        const std::optional<TextRun> run = findRun(page, QString::fromUtf8(cell.text));
        ASSERT_TRUE(run.has_value());
        EXPECT_DOUBLE_EQ(run->x, left() + cell.cellLeft + Surface::TableCellPadding);
        EXPECT_DOUBLE_EQ(run->top, top + cell.row * advance(font));
        EXPECT_DOUBLE_EQ(run->baseline, run->top + fontMetrics(font).ascent());
        EXPECT_DOUBLE_EQ(run->width, width(run->text, font));
    }
    // One header row and two body rows, then the space after once for the table as a whole rather
    // than once per row.
    EXPECT_DOUBLE_EQ(surface.CurrentY(), top + 3 * advance(font) + surface.SpaceAfter());
}

struct AlignmentCase {
    const char *name;
    // The character put in front of the width in the column format.
    const char *code;
    int align; // where the text sits in its cell
};

class TableAlignment : public Table, public ::testing::WithParamInterface<AlignmentCase> {};

TEST_P(TableAlignment, CodePlacesTheCellText) {
    const AlignmentCase &c = GetParam();
    const double columnWidth = 2400;
    surface.StartTable();
    // The code under test sits on the second column, so the first column's 1000 twips must be
    // counted too. QString::number writes 2400.0 as "2400", without a decimal point.
    surface.AddTable(QStringLiteral("<1000\t") + QString::fromUtf8(c.code) + QString::number(columnWidth) + u'\r',
                     QStringLiteral("\r"), QStringLiteral("Page\t12\r"));
    surface.EndTable();

    const std::optional<TextRun> run = findRun(surface.page(1), QStringLiteral("12"));
    ASSERT_TRUE(run.has_value());
    const double cellLeft = left() + 1000;
    const double textWidth = width(QStringLiteral("12"), surface.font());
    // For a text 200 twips wide in this column of 2400, centring leaves (2400 - 200) / 2 = 1100 on
    // each side and ignores the padding. Left and right keep the padding from their edge.
    const double expected = c.align == AlignRight    ? cellLeft + columnWidth - Surface::TableCellPadding - textWidth
                            : c.align == AlignCenter ? cellLeft + (columnWidth - textWidth) / 2
                                                     : cellLeft + Surface::TableCellPadding;
    EXPECT_DOUBLE_EQ(run->x, expected);
}

INSTANTIATE_TEST_SUITE_P(Codes, TableAlignment,
                         ::testing::Values(AlignmentCase{"LessThanAlignsLeft", "<", AlignLeft},
                                           AlignmentCase{"GreaterThanAlignsRight", ">", AlignRight},
                                           AlignmentCase{"CaretCentres", "^", AlignCenter},
                                           AlignmentCase{"UnknownCodeAlignsLeft", "=", AlignLeft}),
                         [](const auto &named) { return std::string(named.param.name); });

TEST_F(Table, HeaderOfCarriageReturnAloneWritesNoHeaderRow) {
    const double top = surface.CurrentY();
    surface.StartTable();
    // A header holding nothing but the row separator counts as no header, so the first body row
    // takes the table's top position.
    surface.AddTable(QStringLiteral("<4000\r"), QStringLiteral("\r"), QStringLiteral("Only row\r"));
    surface.EndTable();

    const std::vector<TextRun> runs = textRuns(surface.page(1));
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].text, QStringLiteral("Only row"));
    EXPECT_DOUBLE_EQ(runs[0].top, top);
}

TEST_F(Table, HeaderWithoutBodyStillWritesTheHeader) {
    surface.StartTable();
    surface.AddTable(QStringLiteral(">1000\t<2000\r"), QStringLiteral("Page #\tName\r"), QString());
    surface.EndTable();
    EXPECT_TRUE(findRun(surface.page(1), QStringLiteral("Page #")).has_value());
    EXPECT_TRUE(findRun(surface.page(1), QStringLiteral("Name")).has_value());
}

TEST_F(Table, CellSettingsGiveTheHeaderAndTheBodyTheirOwnFontsAndIndentTheTable) {
    surface.StartTable();
    surface.AddTable(QStringLiteral("<2000\t<2000\r"), QStringLiteral("Name\tKind\r"),
                     QStringLiteral("Caption\tProperty\r"));
    // The four numbers are a range: first row and column, then last row and column. Row 0 is the
    // header and body rows start at 1, while column 1 is the first column. The settings come after
    // AddTable, which supplies the cells they apply to.
    surface.TableCell(TableSetting::Indent, 0, 0, Surface::LastRow, Surface::LastColumn, 180.0);
    surface.TableCell(TableSetting::FontName, 0, 1, Surface::LastRow, Surface::LastColumn,
                      QStringLiteral("DejaVu Sans"));
    surface.TableCell(TableSetting::FontSize, 0, 1, Surface::LastRow, Surface::LastColumn, 12.0);
    // The range ends at row 0, so the header turns bold and the body keeps its weight.
    surface.TableCell(TableSetting::FontBold, 0, 1, 0, Surface::LastColumn, true);
    // Starts at row 1, which leaves the header in its colour of 0.
    surface.TableCell(TableSetting::TextColor, 1, 1, Surface::LastRow, Surface::LastColumn, 255u);
    surface.EndTable();

    const TextFont header{QStringLiteral("DejaVu Sans"), 12, true};
    const TextFont body{QStringLiteral("DejaVu Sans"), 12, false};
    const std::optional<TextRun> name = findRun(surface.page(1), QStringLiteral("Name"));
    const std::optional<TextRun> caption = findRun(surface.page(1), QStringLiteral("Caption"));
    ASSERT_TRUE(name.has_value());
    ASSERT_TRUE(caption.has_value());
    EXPECT_EQ(name->font, header);
    EXPECT_EQ(name->color, 0u);
    EXPECT_EQ(caption->font, body);
    EXPECT_EQ(caption->color, 255u);
    EXPECT_DOUBLE_EQ(caption->x, left() + 180 + Surface::TableCellPadding);
    // The header row's height comes from the header's own bold 12 point font, not from the
    // surface's 10 point font.
    EXPECT_DOUBLE_EQ(caption->top, name->top + advance(header));
    EXPECT_DOUBLE_EQ(caption->width, width(QStringLiteral("Caption"), body));
}

TEST_F(Table, LongCellWrapsInsideItsColumnAndGrowsTheRow) {
    const double top = surface.CurrentY();
    // The column is made just wide enough for the first two words, so the first line is known in
    // advance and can be looked up as "alpha beta".
    const QString longText = QStringLiteral("alpha beta gamma delta epsilon zeta");
    // Whole twips, as the column format text gives them.
    const double columnWidth =
        std::ceil(width(QStringLiteral("alpha beta"), surface.font())) + 2 * Surface::TableCellPadding;
    surface.StartTable();
    surface.AddTable(QStringLiteral("<") + QString::number(columnWidth) + QStringLiteral("\t<2000\r"),
                     QStringLiteral("\r"), longText + QStringLiteral("\tshort\rnext\trow\r"));
    surface.EndTable();

    const Page &page = surface.page(1);
    const std::optional<TextRun> first = findRun(page, QStringLiteral("alpha beta"));
    const std::optional<TextRun> next = findRun(page, QStringLiteral("next"));
    ASSERT_TRUE(first.has_value());
    ASSERT_TRUE(next.has_value());
    int wrapped = 0;
    // Picks out the lines of the long cell: they share its left edge and lie above the next row.
    // The "short" cell has another x and is left out. Comparing x exactly works because the lines
    // are left-aligned from the same edge.
    for (const TextRun &run : textRuns(page))
        if (run.x == first->x && run.top < next->top) {
            ++wrapped;
            EXPECT_LE(run.width, columnWidth - 2 * Surface::TableCellPadding);
        }
    ASSERT_GE(wrapped, 3);
    // The row is as tall as its longest cell, although the cell beside it needs one line.
    EXPECT_DOUBLE_EQ(next->top, top + wrapped * advance(surface.font()));
}

// Whether a cell stays one line is decided by its text without the spaces it ends with, at the
// column's width less the padding: a text exactly as wide stays whole, one twip more room short
// wraps at its space.
struct CellFitCase {
    const char *name;
    const char *cell;
    // Zero asks for a column that just holds the text, a negative value for one that does not.
    double extraRoom; // twips added to the width of "alpha beta", before rounding to whole twips
    // The expected texts from top to bottom; an empty list means that nothing is drawn.
    std::vector<const char *> lines;
};

class CellFit : public Table, public ::testing::WithParamInterface<CellFitCase> {};

TEST_P(CellFit, TheCellKeepsOrWrapsItsText) {
    const CellFitCase &c = GetParam();
    const double top = surface.CurrentY();
    const double textWidth = width(QStringLiteral("alpha beta"), surface.font());
    // Rounds away from the limit, so that whole twips cannot turn a case around. For a text 901.4
    // wide, 0 gives 902 and the text fits; -1 gives 900.4, rounded down to 900, and it wraps.
    // Plain rounding would make the first case 901, too narrow.
    const double room = c.extraRoom >= 0 ? std::ceil(textWidth + c.extraRoom) : std::floor(textWidth + c.extraRoom);
    surface.StartTable();
    // The padding is added on both sides, so the room left for the text is exactly the value
    // computed above.
    surface.AddTable(QStringLiteral("<") + QString::number(room + 2 * Surface::TableCellPadding) + QStringLiteral("\r"),
                     QStringLiteral("\r"), QString::fromUtf8(c.cell) + QStringLiteral("\rnext\r"));
    surface.EndTable();

    const Page &page = surface.page(1);
    const std::optional<TextRun> next = findRun(page, QStringLiteral("next"));
    ASSERT_TRUE(next.has_value());
    std::vector<QString> cellLines;
    // The "next" row marks where the tested cell ends, so whatever lies above it is one of the
    // cell's lines.
    for (const TextRun &run : textRuns(page))
        if (run.top < next->top) cellLines.push_back(run.text);
    std::vector<QString> expected;
    for (const char *line : c.lines) expected.push_back(QString::fromUtf8(line));
    EXPECT_EQ(cellLines, expected);
    // A blank cell draws nothing but still is a line of its row.
    const double rowLines = static_cast<double>(std::max<std::size_t>(1, expected.size()));
    // Two lines push the next row down by two advances, while the cell of spaces has no runs and
    // still pushes it down by one.
    EXPECT_DOUBLE_EQ(next->top, top + rowLines * advance(surface.font()));
}

// The trailing spaces are also gone from the drawn text: the second case expects the same run as
// the first.
INSTANTIATE_TEST_SUITE_P(Widths, CellFit,
                         ::testing::Values(CellFitCase{"ExactlyAsWide", "alpha beta", 0, {"alpha beta"}},
                                           CellFitCase{"TrailingSpacesTakeNoRoom", "alpha beta    ", 0, {"alpha beta"}},
                                           CellFitCase{"OneTwipShortWraps", "alpha beta", -1, {"alpha", "beta"}},
                                           CellFitCase{"OnlySpacesMakeAnEmptyLine", "   ", 0, {}}),
                         [](const auto &named) { return std::string(named.param.name); });

TEST_F(Table, BorderDrawsAGridAtTheColumnEdgesAndNoBorderDrawsNone) {
    surface.StartTable();
    surface.AddTable(QStringLiteral("<1500\t<2500\r"), QStringLiteral("\r"), QStringLiteral("a\tb\r"));
    surface.EndTable();
    EXPECT_TRUE(lines(surface.page(1)).empty());

    // The second table starts below the first, so its top has to be read between the two.
    const double top = surface.CurrentY();
    surface.setTableBorder(1);
    surface.StartTable();
    surface.AddTable(QStringLiteral("<1500\t<2500\r"), QStringLiteral("\r"), QStringLiteral("a\tb\r"));
    surface.EndTable();
    const double bottom = top + advance(surface.font());
    std::vector<double> verticals;
    int horizontals = 0;
    // Goes over the lines of the whole page; they can be counted as the second table's because the
    // first was just shown to have none.
    for (const LineOp &line : lines(surface.page(1))) {
        if (line.x1 == line.x2) {
            verticals.push_back(line.x1);
            EXPECT_DOUBLE_EQ(line.y1, top);
            EXPECT_DOUBLE_EQ(line.y2, bottom);
        } else {
            ++horizontals;
            EXPECT_DOUBLE_EQ(line.x1, left());
            EXPECT_DOUBLE_EQ(line.x2, left() + 4000);
        }
    }
    // Sorted so that the check does not depend on the order in which the edges are drawn.
    std::sort(verticals.begin(), verticals.end());
    // The edge shared by the two columns appears once, so two columns give three verticals: 0,
    // 1500 and 4000 from the left.
    EXPECT_EQ(verticals, (std::vector<double>{left(), left() + 1500, left() + 4000}));
    // One row has a line above and one below; the header of "\r" adds no row and no line.
    EXPECT_EQ(horizontals, 2);
}

class TableBreaking : public Table {
protected:
    void SetUp() override {
        // Comes first because the page height below is computed from the font that the base
        // fixture sets.
        Table::SetUp();
        // Installed after the base setup has opened the document, so the counters cover just the
        // pages that the table itself causes.
        surface.setNewPageHandler([this] { ++newPages; });
        surface.setEndPageHandler([this] { ++endPages; });
        // Room for a little more than five rows per page.
        surface.setPageHeight(surface.MarginTop() + surface.MarginBottom() + 5.5 * advance(surface.font()));
    }

    // Writes a header and the given number of one-line rows, named "Row 1" onwards so that a test
    // can tell which row opens a page.
    void writeRows(int count, bool repeatHeader) {
        QString body;
        for (int i = 1; i <= count; ++i) body += QStringLiteral("Row %1\tx\r").arg(i);
        surface.StartTable();
        surface.AddTable(QStringLiteral("<3000\t<1000\r"), QStringLiteral("Heading\tK\r"), body);
        // The setting is given for the header row and takes a bool; it is passed in both cases, so
        // neither test depends on the default.
        surface.TableCell(TableSetting::RepeatHeader, 0, 0, 0, 0, repeatHeader);
        surface.EndTable();
    }

    int newPages = 0;
    int endPages = 0;
};

TEST_F(TableBreaking, RowsThatDoNotFitMoveToNewPagesWithTheEventsRaised) {
    writeRows(12, false);
    // The header and 12 rows make 13 lines at five per page: the header with rows 1 to 4, then
    // rows 5 to 9, then rows 10 to 12.
    ASSERT_EQ(surface.PageCount(), 3);
    EXPECT_EQ(newPages, 2);
    // Three pages give two ends, because the document is still open and its last page has not been
    // ended.
    EXPECT_EQ(endPages, 2);
    const double bottom = surface.PageHeight() - surface.MarginBottom();
    for (int number = 1; number <= surface.PageCount(); ++number) {
        SCOPED_TRACE(number);
        const std::vector<TextRun> runs = textRuns(surface.page(number));
        ASSERT_FALSE(runs.empty());
        EXPECT_DOUBLE_EQ(runs.front().top, surface.MarginTop());
        // The whole row must lie above the bottom margin, not just its top edge.
        for (const TextRun &run : runs) EXPECT_LE(run.top + advance(run.font), bottom);
    }
    EXPECT_EQ(textRuns(surface.page(2)).front().text, QStringLiteral("Row 5"));
    // With repeating off the heading is written once, on page 1, so a search given page 2 finds
    // nothing and returns 0.
    EXPECT_EQ(surface.FindText(QStringLiteral("Heading"), 2), 0);
}

TEST_F(TableBreaking, HeaderRepeatsAtTheTopOfEachFurtherPageUnlessTurnedOff) {
    writeRows(12, true);
    // The repeated header takes one of the five lines on each page, leaving four for rows, so 12
    // rows need three pages.
    ASSERT_GE(surface.PageCount(), 3);
    for (int number = 1; number <= surface.PageCount(); ++number) {
        SCOPED_TRACE(number);
        // The front run is the first one written to the page, so the header has to be drawn before
        // the rows that continue there.
        EXPECT_EQ(textRuns(surface.page(number)).front().text, QStringLiteral("Heading"));
    }
}

TEST_F(Table, WithoutADocumentATableWritesNothing) {
    // The fixture's surface has a document open, so a second one that never starts a document is
    // used.
    Surface closed;
    closed.StartTable();
    closed.AddTable(QStringLiteral("<1000\r"), QStringLiteral("\r"), QStringLiteral("x\r"));
    closed.EndTable();
    EXPECT_EQ(closed.PageCount(), 0);
}

} // namespace
} // namespace qm::surface
