// Named text styles: a snapshot of font, colour, indent, spacing and alignment, put back by name.
#include "SurfaceTestSupport.h"

#include <qm/surface/Fonts.h>
#include <qm/surface/Surface.h>

#include <gtest/gtest.h>

namespace qm::surface {
namespace {

using testing::textRuns;

// Stores text styles under names, changes the current style and checks that applying a name brings
// the stored one back. applyStyle makes a style current, Styles().Add records whatever is current
// at that moment, and Styles().Apply makes the recorded one current again, so the order of these
// calls decides what a name holds. Keyword and Heading differ in each field, so a field lost on
// the way shows up. A separate parameterised test places one aligned paragraph.
const TextStyle Keyword{
    TextFont{QStringLiteral("DejaVu Sans Mono"), 9, true, false, true, false}, 0x800000, 360, 40, 150, AlignLeft};
const TextStyle Heading{
    TextFont{QStringLiteral("Liberation Serif"), 16, false, true, false, true}, 0x0000FF, 0, 120, 100, AlignCenter};

// A field added to TextStyle has to be compared here too, or its loss goes unnoticed.
bool sameStyle(const TextStyle &a, const TextStyle &b) {
    return a.font == b.font && a.color == b.color && a.indentLeft == b.indentLeft && a.spaceAfter == b.spaceAfter &&
           a.lineSpacing == b.lineSpacing && a.alignment == b.alignment;
}

TEST(Styles, ApplyPutsBackEveryPropertyAddedUnderTheName) {
    Surface surface;
    surface.applyStyle(Keyword);
    surface.Styles().Add(QStringLiteral("Keyword Text"), 1);
    surface.applyStyle(Heading);
    surface.Styles().Add(QStringLiteral("Heading 1 Text"));

    // Heading is current at this point, so the check passes only if Apply really changes the
    // style.
    ASSERT_TRUE(surface.Styles().Apply(QStringLiteral("Keyword Text")));
    EXPECT_TRUE(sameStyle(surface.currentStyle(), Keyword));
    ASSERT_TRUE(surface.Styles().Apply(QStringLiteral("Heading 1 Text")));
    EXPECT_TRUE(sameStyle(surface.currentStyle(), Heading));
    EXPECT_EQ(surface.Styles().Count(), 2);
}

TEST(Styles, AddingANameAgainReplacesItsSnapshot) {
    Surface surface;
    surface.applyStyle(Keyword);
    surface.Styles().Add(QStringLiteral("TOC Text"));
    surface.applyStyle(Heading);
    surface.Styles().Add(QStringLiteral("TOC Text"));
    // Moves away from Heading, so that finding Heading after Apply proves the second Add won.
    surface.applyStyle(Keyword);

    ASSERT_TRUE(surface.Styles().Apply(QStringLiteral("TOC Text")));
    EXPECT_TRUE(sameStyle(surface.currentStyle(), Heading));
    EXPECT_EQ(surface.Styles().Count(), 1);
}

TEST(Styles, UnknownOrClearedNamesChangeNothing) {
    Surface surface;
    surface.applyStyle(Heading);
    surface.Styles().Add(QStringLiteral("Comment Text"));
    surface.Styles().Clear();
    surface.applyStyle(Keyword);

    EXPECT_FALSE(surface.Styles().Apply(QStringLiteral("Comment Text")));
    EXPECT_FALSE(surface.Styles().Apply(QStringLiteral("No Such Style")));
    // A failed Apply must leave the current style as it was, not fall back to a default.
    EXPECT_TRUE(sameStyle(surface.currentStyle(), Keyword));
    EXPECT_EQ(surface.Styles().Count(), 0);
}

struct AlignCase {
    const char *name;
    int alignment;
    double roomShare; // part of the line's free room left of the text
};

class ParagraphAlignment : public ::testing::TestWithParam<AlignCase> {};

TEST_P(ParagraphAlignment, LinePlacesItsTextInTheFreeRoom) {
    Surface surface;
    surface.setFont(TextFont{QStringLiteral("Liberation Sans"), 11});
    surface.setTextAlignment(GetParam().alignment);
    surface.StartDocument();
    const QString text = QStringLiteral("Table of Contents");
    surface.ParagraphText(text);

    const std::vector<TextRun> runs = textRuns(surface.page(1));
    ASSERT_EQ(runs.size(), 1u);
    const double left = surface.MarginLeft();
    const double right = surface.PageWidth() - surface.MarginRight();
    const double width = fontMetrics(surface.font()).horizontalAdvance(text);
    // With a column of 9000 and a text 1800 wide the free room is 7200: the text starts 0, 3600 or
    // 7200 twips from the left margin for left, centred and right.
    EXPECT_DOUBLE_EQ(runs[0].x, left + (right - left - width) * GetParam().roomShare);
}

INSTANTIATE_TEST_SUITE_P(Alignments, ParagraphAlignment,
                         ::testing::Values(AlignCase{"Left", AlignLeft, 0.0}, AlignCase{"Right", AlignRight, 1.0},
                                           AlignCase{"Centred", AlignCenter, 0.5}),
                         [](const auto &named) { return std::string(named.param.name); });

} // namespace
} // namespace qm::surface
