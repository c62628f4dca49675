// Colours as the saved properties and the automation interface hold them, against the palette
// they are drawn with.

#include "LinkLabelFixture.h"

#include "qm/linklabel/OleColor.h"

#include <functional>

namespace linklabel_test {
namespace {

using qm::linklabel::OleColor;
namespace olecolor = qm::linklabel::olecolor;

// Every role in a colour of its own, so that a system colour taken from the wrong role shows.
QPalette distinctPalette() {
    // The shades run from 10 in steps of 17 to 214 for the thirteenth role, so the channels stay
    // within 0 to 255; a sixteenth role would reach 265 and leave the range.
    QPalette palette;
    int shade = 10;
    for (QPalette::ColorRole role :
         {QPalette::Window, QPalette::WindowText, QPalette::Base, QPalette::Text, QPalette::Button,
          QPalette::ButtonText, QPalette::Highlight, QPalette::HighlightedText, QPalette::Dark, QPalette::Light,
          QPalette::Shadow, QPalette::ToolTipBase, QPalette::ToolTipText}) {
        // Active and Disabled are mirror images: Window is (10, 245, 5) in one and (245, 10, 3) in
        // the other. No shade is 255 minus another, so a colour taken from the wrong group shows
        // as surely as one from the wrong role.
        palette.setColor(QPalette::Active, role, QColor(shade, 255 - shade, shade / 2));
        palette.setColor(QPalette::Disabled, role, QColor(255 - shade, shade, shade / 3));
        shade += 17;
    }
    return palette;
}

// The expected colour is a function because the palette exists only once the test body runs.
struct ColourRow {
    std::string name;
    OleColor color;
    std::function<QColor(const QPalette &)> expected;
};

class OleColorToQColor : public ::testing::TestWithParam<ColourRow> {};

TEST_P(OleColorToQColor, DrawsAsTheHostExpects) {
    const QPalette palette = distinctPalette();
    EXPECT_EQ(qm::linklabel::toQColor(GetParam().color, palette), GetParam().expected(palette));
}

// Looks the colour up in the palette under test, in the Active group unless the row names another,
// as grey text does with Disabled.
auto role(QPalette::ColorRole which, QPalette::ColorGroup group = QPalette::Active) {
    return [=](const QPalette &p) { return p.color(group, which); };
}
// A plain colour must come out the same whatever the palette holds, so the argument is ignored.
auto rgb(int r, int g, int b) {
    return [=](const QPalette &) { return QColor(r, g, b); };
}

// Plain values keep red in the low byte: 0x123456 is red 0x56, green 0x34, blue 0x12. System
// numbers go through the palette, and 99 shows the fallback for a number that has no role.
INSTANTIATE_TEST_SUITE_P(
    Rows, OleColorToQColor,
    ::testing::Values(ColourRow{"blue is 0xFF0000", olecolor::Blue, rgb(0, 0, 255)},
                      ColourRow{"red is the low byte and blue the high one", 0x123456U, rgb(0x56, 0x34, 0x12)},
                      ColourRow{"button face is the dialog background", olecolor::ButtonFace, role(QPalette::Window)},
                      ColourRow{"button text is the dialog text", olecolor::ButtonText, role(QPalette::WindowText)},
                      ColourRow{"window is the background of edit boxes", olecolor::system(5), role(QPalette::Base)},
                      ColourRow{"window text is the text of edit boxes", olecolor::system(8), role(QPalette::Text)},
                      ColourRow{"highlight", olecolor::system(13), role(QPalette::Highlight)},
                      ColourRow{"grey text is disabled text", olecolor::system(17),
                                role(QPalette::Text, QPalette::Disabled)},
                      ColourRow{"tool tip background", olecolor::system(24), role(QPalette::ToolTipBase)},
                      ColourRow{"a system number without a role draws as window text", olecolor::system(99),
                                role(QPalette::WindowText)}),
    RowName{});

// The alpha of 0x80 must not reach the high byte of the result. White gives the largest plain
// value, and it still must not count as a system colour.
TEST(OleColorFromQColor, KeepsRedGreenAndBlueAndDropsTransparency) {
    EXPECT_EQ(qm::linklabel::fromQColor(QColor(0x56, 0x34, 0x12, 0x80)), 0x123456U);
    EXPECT_FALSE(olecolor::isSystem(qm::linklabel::fromQColor(QColor(255, 255, 255))));
}

} // namespace
} // namespace linklabel_test
