/*
 * Builds one small finished document and checks what a surface answers about it, and what happens
 * to it when the document is started again or discarded. The fixture leaves three closed pages: an
 * enum on page 1, a class on page 2, and on page 3 a class title written as two pieces. The
 * searches read those pages as they stand. The tests that need an open page call StartDocument
 * themselves.
 */
#include "SurfaceTestSupport.h"

#include <qm/surface/Surface.h>

#include <gtest/gtest.h>

namespace qm::surface {
namespace {

class Document : public ::testing::Test {
protected:
    void SetUp() override {
        surface.StartDocument();
        surface.ParagraphText(QStringLiteral("Enum Colours"));
        surface.BreakPage();
        surface.ParagraphText(QStringLiteral("Class Painter"));
        surface.BreakPage();
        surface.InlineText(QStringLiteral("Class "));
        surface.InlineText(QStringLiteral("Brush"));
        surface.EndDocument();
    }

    Surface surface;
};

TEST_F(Document, FindTextNamesTheNextPageHoldingTheText) {
    EXPECT_EQ(surface.FindText(QStringLiteral("Class"), 1), 2);
    // The search includes the page it starts from, and it does not wrap: from page 2, the word on
    // page 1 gives 0.
    EXPECT_EQ(surface.FindText(QStringLiteral("Class"), 3), 3);
    EXPECT_EQ(surface.FindText(QStringLiteral("Colours"), 2), 0);
    EXPECT_EQ(surface.FindText(QStringLiteral("class"), 1), 0) << "matching is case-sensitive";
}

TEST_F(Document, FindTextSeesTextSplitAcrossRuns) { EXPECT_EQ(surface.FindText(QStringLiteral("Class Brush"), 1), 3); }

TEST_F(Document, StartingAgainReplacesTheEarlierPages) {
    surface.StartDocument();
    EXPECT_EQ(surface.PageCount(), 1);
    EXPECT_TRUE(testing::textRuns(surface.page(1)).empty());
    EXPECT_EQ(surface.CurrentColumn(), 1);
    EXPECT_EQ(surface.CurrentLine(), 1);
    EXPECT_DOUBLE_EQ(surface.CurrentY(), surface.MarginTop());
}

TEST_F(Document, DiscardDocumentDropsEveryPage) {
    surface.DiscardDocument();
    EXPECT_EQ(surface.PageCount(), 0);
    EXPECT_FALSE(surface.isDocumentOpen());
    EXPECT_THROW(static_cast<void>(surface.page(1)), std::out_of_range);
}

TEST_F(Document, GeometryChangesApplyToTheOpenPageFromTheNextLineOn) {
    surface.StartDocument();
    const double startX = surface.CurrentX();
    surface.setMarginLeft(720);
    // Zero columns is taken as one.
    surface.setColumns(0);
    EXPECT_EQ(surface.Columns(), 1);
    EXPECT_DOUBLE_EQ(surface.page(1).geometry.marginLeft, 720);
    EXPECT_DOUBLE_EQ(surface.CurrentX(), startX) << "the writing position does not jump";
    surface.ParagraphText(QStringLiteral("first"));
    // Only the second paragraph shows the new margin, since the first is written where the
    // position already stood.
    surface.ParagraphText(QStringLiteral("second"));
    EXPECT_DOUBLE_EQ(testing::textRuns(surface.page(1)).at(1).x, 720);
}

} // namespace
} // namespace qm::surface
