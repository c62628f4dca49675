#include <qm/surface/Fonts.h>

#include <gtest/gtest.h>

#include <vector>

namespace qm::surface {
namespace {

TextFont sized(double points) {
    TextFont font;
    font.pointSize = points;
    return font;
}

// The per-thread cache keeps a couple of dozen fonts and replaces the least recently used: after
// more fonts than it holds, each font asked for again must still measure as that font, whether it
// stayed kept (the one in use throughout) or was made again.
TEST(MeasuredFont, TheKeptFontsStayTheFontsAskedFor) {
    const QString text = QStringLiteral("HRESULT GetTypeInfo(UINT index)");
    const TextFont inUse = sized(10);
    const double inUseWidth = MeasuredFont(inUse).width(text);
    std::vector<double> expected;
    for (int i = 0; i < 40; ++i) {
        expected.push_back(MeasuredFont(sized(6 + i)).width(text));
        EXPECT_DOUBLE_EQ(measuredFont(sized(6 + i))->width(text), expected.back()) << "size " << 6 + i;
        EXPECT_DOUBLE_EQ(measuredFont(inUse)->width(text), inUseWidth) << "after size " << 6 + i;
    }
    for (int i = 39; i >= 0; --i)
        EXPECT_DOUBLE_EQ(measuredFont(sized(6 + i))->width(text), expected[static_cast<std::size_t>(i)])
            << "again size " << 6 + i;
}

// Texts longer than any the cache keeps are measured as they are, and kept ones give the width
// the font measures.
TEST(MeasuredFont, LongAndShortTextsMeasureAsTheFontDoes) {
    const TextFont font = sized(9);
    const QFontMetricsF metrics(qtFont(font));
    const MeasuredFont measured(font);
    for (const QString &text : {QStringLiteral("Dim"), QString(60, u'x'), QString(400, u'w')}) {
        EXPECT_DOUBLE_EQ(measured.width(text), metrics.horizontalAdvance(text)) << text.size();
        EXPECT_DOUBLE_EQ(measured.width(text), metrics.horizontalAdvance(text)) << "kept " << text.size();
    }
}

} // namespace
} // namespace qm::surface
