// The code-line painter on a real surface: the font category of every token, comments and strings
// written piece by piece, the hanging indent of an indented line, wrapping with continuation
// marks, an empty line, and cancellation seen while lines are painted.

#include "engine/clsPrint.h"

#include "FreshOptions.h"
#include "TestRunState.h"
#include "ReportLog.h"
#include "engine/KeywordTable.h"
#include "options/OptionModel.h"
#include "output/PreviewPages.h"
#include "output/PrinterSetup.h"
#include "output/RunState.h"

#include "../surface/SurfaceTestSupport.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using qm::options::Options;
using qm::surface::Surface;
using qm::surface::TextRun;
using qm::surface::testing::textRuns;

// Each category gets a colour of its own, so that a run's colour tells its category.
const std::map<std::string, qm::surface::Rgb> CategoryColors = {{"Identifier Text", 0x000001},
                                                                {"Keyword Text", 0x000002},
                                                                {"Comment Text", 0x000003},
                                                                {"String Text", 0x000004},
                                                                {"Constant Text", 0x000005}};

// Reads the category back from the colour alone, which works because the five colours in the table
// differ. A run painted in a colour outside the table gives "?", which equals no expected category
// and so fails the comparison.
std::string categoryOf(const TextRun &run) {
    for (const auto &[category, color] : CategoryColors)
        if (color == run.color) return category;
    return "?";
}

// The run state and option objects are declared first, so they are built before the surface,
// preview and engine and destroyed after them. The surface must also stay above the preview, which
// takes it in its initialiser.
class CodeLinePainter : public ::testing::Test {
    qm::testing::TestRunState runState_;
    qm::testing::FreshOptions options_;

protected:
    // The keyword table is loaded once for the suite, before the first line is painted; the
    // wrapping test also asks it through IsKeyword.
    static void SetUpTestSuite() { qm::engine::LoadKeywords(); }
    void SetUp() override {
        Options().ColorMode = 2;
        Options().Columns = 1;
        // The colours must be in the options before a line is painted, since categoryOf has
        // nothing else to tell the categories apart by.
        for (const auto &[category, color] : CategoryColors)
            Options().Fonts.Item(category).Color = static_cast<std::int32_t>(color);
        qm::output::InitialisePrinter(surface);
        surface.StartDocument();
    }

    // Runs of the document as (text, category), the continuation marks left out.
    std::vector<std::pair<std::string, std::string>> paintedRuns() const {
        // A mark is recognised by its text alone and dropped, because it is drawn in a font of its
        // own and belongs to no token of the line.
        std::vector<std::pair<std::string, std::string>> painted;
        for (const qm::surface::Page &page : surface.pages())
            for (const TextRun &run : textRuns(page))
                if (run.text != QStringLiteral("\u00BB")) painted.emplace_back(run.text.toStdString(), categoryOf(run));
        return painted;
    }

    qm::testing::ReportLog reports;
    Surface surface;
    qm::output::PreviewPages preview{surface};
    qm::typelib::TypeInfoService service;
    qm::engine::clsPrint engine{service};
};

using Painted = std::vector<std::pair<std::string, std::string>>;
// These five strings must equal the keys of CategoryColors, since the expected tables are compared
// with what categoryOf returns.
const std::string I = "Identifier Text";
const std::string K = "Keyword Text";
const std::string C = "Comment Text";
const std::string S = "String Text";
const std::string N = "Constant Text";

// The name becomes the suffix of the generated test, so it has to be unique and made of letters,
// digits and underscores. The expected runs are given in painting order.
struct PaintedLine {
    const char *name;
    std::string line;
    Painted expected;
};

class PaintedTokens : public CodeLinePainter, public ::testing::WithParamInterface<PaintedLine> {};

// The runs are compared as a whole list, so a token split differently fails just as one in the
// wrong category does.
TEST_P(PaintedTokens, TakeTheFontOfTheirCategory) {
    EXPECT_EQ(engine.PrintCodeLine(GetParam().line, false), 0);
    EXPECT_EQ(paintedRuns(), GetParam().expected);
    EXPECT_GT(surface.CurrentY(), surface.MarginTop()); // the line was ended
    EXPECT_FALSE(engine.ContinuationMarks);
    EXPECT_TRUE(reports.reports.empty());
}

// Blanks between tokens are runs of their own in the identifier font: "     Red = 1" gives the
// indent, "Red", " ", "=", " " and "1". Comments and strings are instead cut after each blank, so
// "' a  note" becomes "' ", "a ", " " and "note". "Enum" is expected as an identifier although
// "Public" is a keyword, and a lone "&" takes the constant font just as "&HFF&" does.
INSTANTIATE_TEST_SUITE_P(
    Lines, PaintedTokens,
    ::testing::Values(
        PaintedLine{
            "enum_heading", "Public Enum Colors", {{"Public", K}, {" ", I}, {"Enum", I}, {" ", I}, {"Colors", I}}},
        PaintedLine{"enum_member", "     Red = 1", {{"     ", I}, {"Red", I}, {" ", I}, {"=", I}, {" ", I}, {"1", N}}},
        PaintedLine{"property_pair",
                    "Property Get/Let Caption As String",
                    {{"Property", K},
                     {" ", I},
                     {"Get", K},
                     {"/", I},
                     {"Let", K},
                     {" ", I},
                     {"Caption", I},
                     {" ", I},
                     {"As", K},
                     {" ", I},
                     {"String", K}}},
        PaintedLine{"keywords_in_capitals",
                    "BYVAL x AS LONG",
                    {{"BYVAL", K}, {" ", I}, {"x", I}, {" ", I}, {"AS", K}, {" ", I}, {"LONG", K}}},
        PaintedLine{"remark_is_one_identifier", "Rem a remark", {{"Rem a remark", I}}},
        PaintedLine{
            "comment_in_pieces", "x ' a  note", {{"x", I}, {" ", I}, {"' ", C}, {"a ", C}, {" ", C}, {"note", C}}},
        PaintedLine{"unterminated_string",
                    "s = \"open end",
                    {{"s", I}, {" ", I}, {"=", I}, {" ", I}, {"\"open ", S}, {"end", S}}},
        PaintedLine{"hex_and_concatenation", "&HFF& & a", {{"&HFF&", N}, {" ", I}, {"&", N}, {" ", I}, {"a", I}}},
        PaintedLine{"dollar_function", "Chr$(65)", {{"Chr$", K}, {"(", I}, {"65", N}, {")", I}}},
        PaintedLine{"trailing_spaces_ignored", "Dim   ", {{"Dim", K}}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(CodeLinePainter, AnEmptyLineWritesABlankLine) {
    engine.PrintCodeLine("", false);
    for (const TextRun &run : textRuns(surface.page(1))) EXPECT_EQ(run.text.trimmed(), QString());
    // A paragraph of one blank is measured to learn the height of a line, and the empty line must
    // have moved the position down by exactly that much.
    surface.MeasureParagraphText(QStringLiteral(" "));
    EXPECT_EQ(surface.CurrentY(), surface.MarginTop() + surface.MeasuredHeight());
}

TEST_F(CodeLinePainter, AnIndentedLineHangsByItsIndentPlusTheTabSize) {
    // The line below has 5 leading blanks, and 5 + 3 gives the 8 letters M whose rounded width is
    // expected. The width is taken before painting, as a painted token may leave another font
    // current.
    Options().TabSize = 3;
    // Measured in the font current when the line begins.
    const double expected = std::nearbyint(surface.MeasureWidth(QString(8, u'M')));
    engine.PrintCodeLine("     Red = 1", false);
    EXPECT_EQ(engine.HangingIndent, expected);
    // A line without leading blanks gets no hanging indent at all, not even the tab size, and the
    // indent of the line before must not linger.
    engine.PrintCodeLine("Red = 1", false);
    EXPECT_EQ(engine.HangingIndent, 0);
}

TEST_F(CodeLinePainter, ALongLineWrapsWithAMarkAndTheHangingIndent) {
    // The right margin is set so that 4000 units remain between the margins, too few for the line,
    // which must wrap at least twice.
    surface.setMarginRight(surface.PageWidth() - surface.MarginLeft() - 4000);
    const std::string line =
        "    Public Function OpenRecordset(ByVal Name As String, Optional ByVal Kind As Variant) As Recordset";
    engine.PrintCodeLine(line, false);

    // The runs are kept in a local vector because the marks below point into it; it must not
    // change while those pointers are in use.
    std::vector<TextRun> runs = textRuns(surface.page(1));
    std::vector<const TextRun *> marks;
    QString text;
    for (const TextRun &run : runs) {
        if (run.text == QStringLiteral("\u00BB")) marks.push_back(&run);
        else text += run.text;
    }
    // With the marks taken out, the pieces must join to the source line, so wrapping neither loses
    // nor repeats a character. Blanks at the two ends are not compared.
    EXPECT_EQ(text.trimmed(), QString::fromStdString(line).trimmed());
    ASSERT_GE(marks.size(), 2u);
    for (const TextRun *mark : marks) {
        // A mark belongs to a continued line, so none may stand on the first one.
        EXPECT_GT(mark->top, surface.MarginTop());
        EXPECT_EQ(mark->font.family, QStringLiteral("Times New Roman"));
        EXPECT_NEAR(mark->x, surface.MarginLeft() + engine.HangingIndent, 200);
    }
    // No run may pass the right margin; one unit is allowed for rounding.
    for (const TextRun &run : runs) EXPECT_LE(run.x + run.width, surface.PageWidth() - surface.MarginRight() + 1);
    // Past each mark, drawn in a font of its own, the tokens are in their categories' fonts again.
    for (const auto &[token, category] : paintedRuns())
        EXPECT_EQ(category, qm::engine::IsKeyword(token) ? K : I) << token;
}

TEST_F(CodeLinePainter, ACancelWhileLinesArePaintedStopsTheOutput) {
    // A Cancel click waiting in the event queue, as the user's would; the timer dies with the
    // test, so that it cannot reach another test's output.
    QObject clickContext;
    // The timer fires only when events are processed, so the flag can be set only if the painter
    // itself lets the queue run.
    QTimer::singleShot(0, &clickContext, [] { qm::output::run().CancelRequested = qm::output::CancelFlagSet; });
    int written = 0;
    // The bound of 2000 lines ends the loop even if the click is never seen; the checks below then
    // fail instead of the test hanging.
    for (int i = 0; i < 2000 && qm::output::run().CancelRequested == 0; ++i) {
        engine.PrintCodeLine("Public Sub Refresh(ByVal Force As Boolean)", false);
        ++written;
    }
    EXPECT_EQ(qm::output::run().CancelRequested, qm::output::CancelFlagSet);
    // The painter lets events run between its tokens, so the click is seen within the first line.
    EXPECT_EQ(written, 1);
    // Once the flag is set, a further call must add no run to the document.
    const std::size_t runs = paintedRuns().size();
    engine.PrintCodeLine("Public Sub Ignored()", false);
    EXPECT_EQ(paintedRuns().size(), runs);
}

} // namespace
