// Text that a wrap or a tab breaks up on the page: tabs move to their stops and wrap from there,
// and the plain text export puts wrapped paragraphs together again, keeps table cells apart by
// TAB and reads a page of two columns one column after the other.

#include <qm/surface/HtmlWriter.h>
#include <qm/surface/Surface.h>

#include "RowName.h"
#include "SurfaceTestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using qm::surface::Surface;
using qm::surface::TextRun;
using qm::surface::testing::textRuns;

class TextFlow : public ::testing::Test {
protected:
    void SetUp() override { surface.StartDocument(); }

    // The document as the plain text export writes it.
    QString exported() {
        const QString file = folder.filePath(QStringLiteral("doc.txt"));
        surface.setExportFile(file);
        surface.setExportFormat(7);
        surface.EndDocument();
        QFile text(file);
        if (!text.open(QIODevice::ReadOnly)) return QStringLiteral("<not written>");
        return QString::fromUtf8(text.readAll());
    }

    QTemporaryDir folder;
    Surface surface;
};

TEST_F(TextFlow, TextAfterATabStartsAtTheNextStop) {
    surface.ParagraphText(QStringLiteral("GUID:\t{7E571031}"));
    const std::vector<TextRun> runs = textRuns(surface.page(1));
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[1].text, QStringLiteral("{7E571031}"));
    EXPECT_DOUBLE_EQ(runs[1].x, surface.MarginLeft() + Surface::DefaultTabStop);
    EXPECT_EQ(runs[1].top, runs[0].top);
}

TEST_F(TextFlow, TextAfterATabThatDoesNotFitWrapsToTheNextLine) {
    surface.setMarginRight(surface.PageWidth() - surface.MarginLeft() - 1500);
    surface.ParagraphText(QStringLiteral("Label:\t{7E571031-0000-4000-8000-000000000000}"));
    const std::vector<TextRun> runs = textRuns(surface.page(1));
    ASSERT_GE(runs.size(), 2u);
    EXPECT_GT(runs[1].top, runs[0].top);
    for (const TextRun &run : runs)
        EXPECT_LE(run.x + run.width, surface.MarginLeft() + 1500 + 1) << run.text.toStdString();
}

TEST_F(TextFlow, ThePlainTextExportWritesOneLinePerParagraph) {
    surface.setMarginRight(surface.PageWidth() - surface.MarginLeft() - 2000);
    const QString paragraph = QStringLiteral("a paragraph long enough to be wrapped over several lines of the column");
    surface.ParagraphText(paragraph);
    surface.InlineText(QStringLiteral("Public"));
    surface.InlineText(QStringLiteral(" "));
    surface.InlineText(QStringLiteral("Sub"));
    surface.ParagraphText(QString()); // a code line that its composer wraps
    surface.ContinueParagraph();
    surface.InlineText(QStringLiteral("Refresh()"));
    surface.ParagraphText(QString());
    surface.ParagraphText(QStringLiteral("cell\tvalue"));
    ASSERT_GT(textRuns(surface.page(1)).size(), 4u);
    EXPECT_EQ(exported(), paragraph + QStringLiteral("\nPublic SubRefresh()\ncell\tvalue"));
}

TEST_F(TextFlow, BlankParagraphsStayBlankLinesInTheExports) {
    surface.ParagraphText(QStringLiteral("Name"));
    surface.ParagraphText(QString());
    surface.ParagraphText(QStringLiteral("Caption"));
    EXPECT_EQ(textRuns(surface.page(1)).size(), 2u); // nothing is drawn for the blank line

    std::ostringstream html;
    qm::surface::writeHtml(surface.pages(), html);
    const std::string text = html.str();
    EXPECT_LT(text.find("Name"), text.find("<br>"));
    EXPECT_LT(text.find("<br>"), text.find("Caption"));
    EXPECT_EQ(exported(), QStringLiteral("Name\n\nCaption"));
}

struct WrappedCellRow {
    std::string name;
    QString cell;     // the text of the narrow middle cell
    QString exported; // the whole table as the text export writes it
};

void PrintTo(const WrappedCellRow &row, std::ostream *out) { *out << row.name; }

class WrappedCells : public TextFlow, public ::testing::WithParamInterface<WrappedCellRow> {};

// A cell too narrow for its text wraps on the page; the text export puts it together again in
// its row instead of writing its end as a row of its own.
TEST_P(WrappedCells, TheTextExportJoinsAWrappedCellInItsRow) {
    surface.StartTable();
    surface.AddTable(QStringLiteral("<600\t<900\t<1500\r"), QString(),
                     QStringLiteral("12\t") + GetParam().cell + QStringLiteral("\tProperty\rnext\tx\ty\r"));
    surface.EndTable();
    ASSERT_GT(textRuns(surface.page(1)).size(), 6u) << "the cell wraps";
    EXPECT_EQ(exported(), GetParam().exported);
}

INSTANTIATE_TEST_SUITE_P(
    Cells, WrappedCells,
    ::testing::Values(WrappedCellRow{"between words", QStringLiteral("alpha beta gamma"),
                                     QStringLiteral("12\talpha beta gamma\tProperty\nnext\tx\ty")},
                      WrappedCellRow{"inside a word too wide for the cell", QStringLiteral("FreeThreadedDOMDocument26"),
                                     QStringLiteral("12\tFreeThreadedDOMDocument26\tProperty\nnext\tx\ty")}),
    qm::tests::RowName{});

TEST_F(TextFlow, APageOfTwoColumnsIsReadColumnByColumn) {
    surface.setColumns(2);
    surface.ParagraphText(QStringLiteral("left one"));
    surface.ParagraphText(QStringLiteral("left two"));
    surface.BreakColumn();
    surface.ParagraphText(QStringLiteral("right one"));
    EXPECT_EQ(exported(), QStringLiteral("left one\nleft two\nright one"));
}

} // namespace
