// Find and copy read the page model's text: runs on one line are one text (a declaration is
// painted token by token), a wide gap reads as a space, a wrapped declaration is one line again,
// and the header is left out. Pages made here by hand, so that each row shows one rule.

#include "output/PreviewFind.h"

#include "qm/surface/Fonts.h"

#include <gtest/gtest.h>

namespace {

using namespace qm;
using qm::surface::LineJoin;
using qm::surface::TextRun;

// A run at (x, top) whose width is its measured width.
TextRun run(const char *text, double x, double top, LineJoin joins = LineJoin::None) {
    TextRun made;
    made.text = QString::fromUtf8(text);
    made.x = x;
    made.top = top;
    made.baseline = top + 180;
    made.width = surface::measuredFont(made.font)->width(made.text);
    made.joinsPrevious = joins;
    return made;
}

// Runs laid one after the other on a line from x, each `gap` twips after the one before.
std::vector<TextRun> line(std::initializer_list<const char *> texts, double top, double gap = 0, double x = 1440) {
    std::vector<TextRun> runs;
    for (const char *text : texts) {
        runs.push_back(run(text, x, top));
        x += runs.back().width + gap;
    }
    return runs;
}

surface::Page pageOf(std::initializer_list<std::vector<TextRun>> lines) {
    surface::Page page;
    for (const auto &runs : lines)
        for (const TextRun &text : runs) page.ops.emplace_back(text);
    page.header.runs = line({"Sub Open header"}, 300);
    return page;
}

struct FindRow {
    const char *name;
    const char *wanted;
    std::size_t hits;
};

void PrintTo(const FindRow &row, std::ostream *out) { *out << row.name; }

class FindInPages : public ::testing::TestWithParam<FindRow> {};

TEST_P(FindInPages, ReadsEachLineAsOneText) {
    const std::vector<surface::Page> pages = {
        pageOf({line({"Public ", "Sub ", "Open", "(ByVal Name As String)"}, 1440), line({"Open", "Close"}, 1800, 200)}),
        pageOf({line({"Function ", "OPEN", "File"}, 1440)})};
    EXPECT_EQ(output::findInPages(pages, QString::fromLatin1(GetParam().wanted)).size(), GetParam().hits);
}

INSTANTIATE_TEST_SUITE_P(Rows, FindInPages,
                         ::testing::Values(FindRow{"AcrossTheRunsOfALine", "sub open(", 1},
                                           FindRow{"InAnyCaseOnEveryPage", "open", 3},
                                           FindRow{"AWideGapIsASpace", "open close", 1},
                                           FindRow{"NotAcrossAWideGapWithoutTheSpace", "openclose", 0},
                                           FindRow{"RunsWithoutAGapJoinDirectly", "openfile", 1},
                                           FindRow{"NeverInTheHeader", "open header", 0},
                                           FindRow{"ABlankTextFindsNothing", "  ", 0}),
                         [](const ::testing::TestParamInfo<FindRow> &row) { return std::string(row.param.name); });

TEST(FindInPages, MarksTheFoundTextOnItsLine) {
    const std::vector<surface::Page> pages = {pageOf({line({"Public ", "Sub ", "Open"}, 1440)})};
    const std::vector<output::FindHit> hits = output::findInPages(pages, QStringLiteral("Sub Open"));
    ASSERT_EQ(hits.size(), 1u);
    const TextRun sub = line({"Public ", "Sub "}, 1440)[1];
    EXPECT_EQ(hits[0].page, 1);
    EXPECT_NEAR(hits[0].area.left(), sub.x, 1);
    EXPECT_GT(hits[0].area.width(), sub.width);
    EXPECT_NEAR(hits[0].area.top(), 1440, 1);
}

TEST(TextAt, CopiesAWrappedDeclarationAsOneLineAndTheNameOfItsPlace) {
    std::vector<TextRun> first = line({"Method ", "Sort", "(ByVal Order As Long,"}, 2000);
    std::vector<TextRun> second = {run("\u00BB", 1440, 2240, LineJoin::Space), run("ByVal Descending)", 1600, 2240)};
    surface::Page page = pageOf({first, second, line({"Other line"}, 2600)});
    page.targets.push_back({QStringLiteral("lib/classes/Album/Sort"), QStringLiteral("Sort"), 0, 1440, 2000});

    const output::CopyableText onWrap = output::textAt(page, QPointF(1700, 2300));
    EXPECT_EQ(onWrap.line, QStringLiteral("Method Sort(ByVal Order As Long, ByVal Descending)"));
    EXPECT_EQ(onWrap.name, QStringLiteral("Sort")) << "the place the declaration begins";

    const output::CopyableText below = output::textAt(page, QPointF(1500, 2650));
    EXPECT_EQ(below.line, QStringLiteral("Other line"));
    EXPECT_EQ(below.name, QStringLiteral("Sort")) << "a line below a place belongs to it";

    // Above every place of the page, the words pointed at are the name.
    surface::Page headed = pageOf({line({"Heading", " text"}, 1440), first});
    headed.targets.push_back({QStringLiteral("lib/classes/Album/Sort"), QStringLiteral("Sort"), 0, 1440, 2000});
    const output::CopyableText heading = output::textAt(headed, QPointF(1460, 1500));
    EXPECT_EQ(heading.line, QStringLiteral("Heading text"));
    EXPECT_EQ(heading.name, QStringLiteral("Heading"));

    const output::CopyableText nothing = output::textAt(page, QPointF(1500, 9000));
    EXPECT_TRUE(nothing.line.isEmpty());
    EXPECT_TRUE(nothing.name.isEmpty());
}

} // namespace
