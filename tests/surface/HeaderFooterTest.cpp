/*
 * Checks how header and footer texts become positioned runs on each page. A text is split at its
 * bars into left, centre and right sections, and each section that is not blank gives one run. The
 * table of cases sends the same text through both bands and compares every run with a position
 * worked out here from margins and font metrics. The other tests cover the bands' height, the
 * moment a page takes its texts, pages without a handler, and a section too long for its room.
 */
#include "SurfaceTestSupport.h"

#include <qm/surface/Fonts.h>
#include <qm/surface/Surface.h>

#include <gtest/gtest.h>

#include <ostream>

namespace qm::surface {
namespace {

enum class Section { Left, Centre, Right };

struct SectionCase {
    const char *name;
    const char *text;
    // In order from left to right; a blank section has no entry, because it draws no run.
    std::vector<std::pair<Section, const char *>> expected;
};

// Failing rows print by name.
void PrintTo(const SectionCase &row, std::ostream *out) { *out << row.name; }

class HeaderSections : public ::testing::TestWithParam<SectionCase> {};

// Where a section's run must start: derived from the margins and the measured width.
double expectedX(const Surface &surface, Section section, double width) {
    const double left = surface.MarginLeft();
    const double right = surface.PageWidth() - surface.MarginRight();
    switch (section) {
    case Section::Left: return left;
    // With margins at 1000 and 11000 and a run 2000 wide, the centred run starts at 1000 + (10000
    // - 2000) / 2 = 5000, and a right-justified one at 9000.
    case Section::Centre: return left + (right - left - width) / 2;
    case Section::Right: return right - width;
    }
    return 0;
}

TEST_P(HeaderSections, SplitAtBarsAndJustified) {
    const SectionCase &row = GetParam();
    Surface surface;
    // Bold, so that the check on each run's font shows that this font was used.
    surface.setHeaderFooterFont(TextFont{QStringLiteral("Liberation Sans"), 9, true});
    surface.StartDocument();
    surface.setHeaderText(QString::fromUtf8(row.text));
    surface.setFooterText(QString::fromUtf8(row.text));
    surface.EndDocument();

    const QFontMetricsF metrics = fontMetrics(surface.HeaderFooterFont());
    const Page &page = surface.page(1);
    for (const PageBand *band : {&page.header, &page.footer}) {
        // Stops the test on a wrong count, since the loop below indexes the runs by the expected
        // rows.
        ASSERT_EQ(band->runs.size(), row.expected.size());
        for (std::size_t i = 0; i < row.expected.size(); ++i) {
            const TextRun &run = band->runs[i];
            EXPECT_EQ(run.text, QString::fromUtf8(row.expected[i].second));
            EXPECT_DOUBLE_EQ(run.width, metrics.horizontalAdvance(run.text));
            EXPECT_DOUBLE_EQ(run.x, expectedX(surface, row.expected[i].first, run.width));
            EXPECT_TRUE(run.font.bold);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeaderSections,
    ::testing::Values(SectionCase{"three_sections",
                                  "Bar (1.0)|Page 3|Foo",
                                  {{Section::Left, "Bar (1.0)"}, {Section::Centre, "Page 3"}, {Section::Right, "Foo"}}},
                      SectionCase{"no_bar_is_all_left", "Only left", {{Section::Left, "Only left"}}},
                      SectionCase{"centre_only", "|Middle|", {{Section::Centre, "Middle"}}},
                      SectionCase{"right_only", "||Right", {{Section::Right, "Right"}}},
                      SectionCase{"blank_section_draws_nothing",
                                  "Left| |Right",
                                  {{Section::Left, "Left"}, {Section::Right, "Right"}}},
                      SectionCase{"further_bars_stay_in_the_right_section",
                                  "a|b|c|d",
                                  {{Section::Left, "a"}, {Section::Centre, "b"}, {Section::Right, "c|d"}}},
                      SectionCase{"empty_text_draws_nothing", "", {}}),
    [](const ::testing::TestParamInfo<SectionCase> &row) { return std::string(row.param.name); });

TEST(HeaderFooter, BandsSitInsideTheirMargins) {
    Surface surface;
    surface.StartDocument();
    surface.setHeaderText(QStringLiteral("top"));
    surface.setFooterText(QStringLiteral("bottom"));
    // The document is still open: the bands are laid out as soon as their texts are set, without
    // waiting for the page to end.
    const Page &page = surface.page(1);
    const QFontMetricsF metrics = fontMetrics(surface.HeaderFooterFont());
    ASSERT_EQ(page.header.runs.size(), 1u);
    ASSERT_EQ(page.footer.runs.size(), 1u);
    EXPECT_GE(page.header.runs[0].top, 0);
    EXPECT_LE(page.header.runs[0].top + metrics.height(), surface.MarginTop());
    EXPECT_GE(page.footer.runs[0].top, surface.PageHeight() - surface.MarginBottom());
    EXPECT_LE(page.footer.runs[0].top + metrics.height(), surface.PageHeight());
}

TEST(HeaderFooter, APageKeepsTheTextsCurrentWhenItEnds) {
    Surface surface;
    int classNumber = 0;
    // Runs while the page is ending, early enough for its text to go on that same page. BreakPage
    // ends page 1 with the number at 1, and EndDocument ends page 2 with it at 2.
    surface.setEndPageHandler([&] { surface.setHeaderText(QStringLiteral("Class %1").arg(classNumber)); });
    surface.StartDocument();
    classNumber = 1;
    surface.BreakPage();
    classNumber = 2;
    surface.EndDocument();

    ASSERT_EQ(surface.PageCount(), 2);
    EXPECT_EQ(surface.page(1).header.text, QStringLiteral("Class 1"));
    EXPECT_EQ(surface.page(2).header.text, QStringLiteral("Class 2"));
    EXPECT_EQ(surface.page(2).header.runs.at(0).text, QStringLiteral("Class 2"));
}

TEST(HeaderFooter, EveryPageIsDressedEvenWithoutAnyHandler) {
    Surface surface;
    // Set before the document starts and never again, yet all three pages must carry it: two ended
    // by breaks and the last by EndDocument. The two leading bars leave only the right section,
    // hence one run a page.
    surface.setFooterText(QStringLiteral("||footer"));
    surface.StartDocument();
    surface.BreakPage();
    surface.BreakPage();
    surface.EndDocument();
    for (const Page &page : surface.pages()) {
        ASSERT_EQ(page.footer.runs.size(), 1u);
        EXPECT_EQ(page.footer.runs[0].text, QStringLiteral("footer"));
    }
}

} // namespace
} // namespace qm::surface

namespace qm::surface {
namespace {

// The centre text stays whole and the right one gives way. It loses characters but keeps its end,
// so the file name remains readable, and it starts no further left than the centre run's end.
TEST(HeaderSectionRoom, ALongSideSectionIsShortenedRatherThanOverlapping) {
    Surface surface;
    const QString path = QStringLiteral("/usr/lib/x86_64-linux-gnu/wine/x86_64-windows/a/very/long/folder/scrrun.dll");
    surface.setFooterText(QStringLiteral("Page 3|Friday, 18 December 2026  14:07:44 UTC|") + path);
    surface.StartDocument();
    surface.EndDocument();
    const std::vector<TextRun> &runs = surface.page(1).footer.runs;
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[1].text, QStringLiteral("Friday, 18 December 2026  14:07:44 UTC"));
    EXPECT_GE(runs[2].x, runs[1].x + runs[1].width);
    EXPECT_TRUE(runs[2].text.endsWith(QStringLiteral("/scrrun.dll")));
    EXPECT_LT(runs[2].text.size(), path.size());
}

} // namespace
} // namespace qm::surface
