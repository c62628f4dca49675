// A page of two columns in the flowing exports: RTF gives its section the columns and breaks to
// the second column before that column's text, with indents counted from the column's edge;
// HTML writes a two-column block whose second column begins with a column break.

#include <qm/surface/HtmlWriter.h>
#include <qm/surface/RtfWriter.h>
#include <qm/surface/Surface.h>

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>

namespace {

using qm::surface::Surface;

class ColumnExport : public ::testing::Test {
protected:
    void SetUp() override {
        surface.setColumns(2);
        surface.StartDocument();
        surface.ParagraphText(QStringLiteral("first column"));
        surface.setPenWidth(10);
        surface.DrawLine(surface.columnLeft(2), 3000, surface.columnRight(2), 3000);
        surface.BreakColumn();
        surface.setCurrentX(surface.columnLeft(2) + 360);
        surface.ParagraphText(QStringLiteral("second column"));
        surface.EndDocument();
    }
    Surface surface;
};

TEST_F(ColumnExport, RtfBreaksToTheSecondColumn) {
    std::ostringstream out;
    qm::surface::writeRtf(surface.pages(), out);
    const std::string rtf = out.str();
    EXPECT_NE(rtf.find("\\cols2\\colsx360"), std::string::npos);
    const auto first = rtf.find("first column");
    const auto breakAt = rtf.find("\\column\n");
    const auto second = rtf.find("second column");
    ASSERT_NE(breakAt, std::string::npos);
    EXPECT_LT(first, breakAt);
    EXPECT_LT(breakAt, second);
    // The second column's rule comes after the break, from the column's own edge.
    EXPECT_LT(breakAt, rtf.find("\\brdrb"));
    EXPECT_NE(rtf.find("\\li360 "), std::string::npos) << "indent from the column's edge";
}

TEST_F(ColumnExport, HtmlWritesAColumnBlock) {
    std::ostringstream out;
    qm::surface::writeHtml(surface.pages(), out);
    const std::string html = out.str();
    EXPECT_NE(html.find("column-count:2"), std::string::npos);
    EXPECT_NE(html.find(".cb{break-before:column}"), std::string::npos);
    // The element that begins the second column carries the column break.
    std::smatch mark;
    ASSERT_TRUE(std::regex_search(html, mark, std::regex(R"(<p class="?([^">]* )?cb[ ">])")));
    const auto breakAt = static_cast<std::size_t>(mark.position(0));
    EXPECT_LT(html.find("first column"), breakAt);
    EXPECT_LT(breakAt, html.find("second column"));
}

} // namespace
