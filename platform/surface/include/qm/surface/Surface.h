#pragma once
// The rendering surface that the page composer writes onto. It lays text out once, into pages of
// positioned drawing operations (PageModel.h), and every output reads those pages: renderPage for
// the screen and the printer, writePdf for PDF (PageRenderer.h).
//
// Writing position: `CurrentY` is the top of the line being written, `CurrentX` where the next run
// starts. A paragraph's first line starts at `CurrentX`; its wrapped lines, and the line after
// it, start at the column's left edge plus `IndentLeft`. A line that would reach below the bottom
// margin moves to the next column, or to a new page after the last column, unless nothing has
// been written in the column yet (`CurrentLine` 1): a too-tall first line stays where it is
// rather than producing empty pages.
//
// Page events: `NewPage` and `EndPage` handlers run synchronously from inside the operation that
// begins or ends a page (StartDocument, BreakPage, BreakColumn, ParagraphText, InlineText,
// EndDocument); they may write onto the page, and may break pages themselves. Events nest at
// most MaxEventDepth deep; below that, pages still break but raise no events, so a handler that
// fills a page cannot recurse without end.
//
// Without an open document, writing operations do nothing and the position does not move.

#include <qm/surface/PageModel.h>

#include <QString>
#include <QStringView>

#include <functional>
#include <vector>

namespace qm::surface {

class Surface {
public:
    using PageHandler = std::function<void()>;
    static constexpr int MaxEventDepth = 4;

    Surface();

    // Document
    void StartDocument(); // discards any earlier pages, begins page 1 and raises NewPage
    void EndDocument();   // raises EndPage for the last page; harmless with no document open
    void DiscardDocument();
    bool isDocumentOpen() const { return open_; }
    int PageCount() const { return static_cast<int>(pages_.size()); }
    int CurrentPage() const { return PageCount(); }
    void BreakPage();
    void BreakColumn(); // the next column of this page; a new page after the last column
    int CurrentColumn() const { return column_; }
    int CurrentLine() const { return line_; }
    void setCurrentLine(int line) { line_ = line; }
    // 1-based; the page being written is the last one.
    const Page &page(int number) const;
    const std::vector<Page> &pages() const { return pages_; }

    // Events
    void setNewPageHandler(PageHandler handler) { onNewPage_ = std::move(handler); }
    void setEndPageHandler(PageHandler handler) { onEndPage_ = std::move(handler); }

    // Text
    void ParagraphText(const QString &text); // writes, wraps and ends the line; "" only ends it
    void InlineText(const QString &text);    // writes without ending the line, advancing CurrentX
    double CurrentX() const { return x_; }
    void setCurrentX(double x) { x_ = x; }
    double CurrentY() const { return y_; }
    void setCurrentY(double y) { y_ = y; }
    double MeasureWidth(const QString &text) const;
    double MeasureHeight(const QString &text) const; // lines at "\n", single spacing, no wrapping
    // Height that ParagraphText(text) would take from the current position: wrapped lines at the
    // current line spacing, plus SpaceAfter. Read it back with MeasuredHeight.
    void MeasureParagraphText(const QString &text);
    double MeasuredHeight() const { return measuredHeight_; }

    const FontSpec &font() const { return font_; }
    void setFont(const FontSpec &font) { font_ = font; }
    QString FontName() const { return font_.family; }
    void setFontName(const QString &name) { font_.family = name; }
    double FontSize() const { return font_.pointSize; }
    void setFontSize(double points) { font_.pointSize = points; }
    bool FontBold() const { return font_.bold; }
    void setFontBold(bool on) { font_.bold = on; }
    bool FontItalic() const { return font_.italic; }
    void setFontItalic(bool on) { font_.italic = on; }
    bool FontUnderline() const { return font_.underline; }
    void setFontUnderline(bool on) { font_.underline = on; }
    bool FontStrikethrough() const { return font_.strikethrough; }
    void setFontStrikethrough(bool on) { font_.strikethrough = on; }
    Rgb TextColor() const { return textColor_; }
    void setTextColor(Rgb color) { textColor_ = color; }

    // Page geometry. Changes apply to the page being written at once; the writing position stays
    // where it is and the next line starts from the new geometry.
    const PageGeometry &geometry() const { return geometry_; }
    double MarginLeft() const { return geometry_.marginLeft; }
    void setMarginLeft(double twips);
    double MarginTop() const { return geometry_.marginTop; }
    void setMarginTop(double twips);
    double MarginRight() const { return geometry_.marginRight; }
    void setMarginRight(double twips);
    double MarginBottom() const { return geometry_.marginBottom; }
    void setMarginBottom(double twips);
    double PageWidth() const { return geometry_.width; }
    void setPageWidth(double twips);
    double PageHeight() const { return geometry_.height; }
    void setPageHeight(double twips);
    int Columns() const { return geometry_.columns; }
    void setColumns(int columns); // below 1 counts as 1
    double ColumnSpacing() const { return geometry_.columnSpacing; }
    void setColumnSpacing(double twips);
    double IndentLeft() const { return indentLeft_; }
    void setIndentLeft(double twips) { indentLeft_ = twips; }
    double SpaceAfter() const { return spaceAfter_; }
    void setSpaceAfter(double twips) { spaceAfter_ = twips; }
    double LineSpacing() const { return lineSpacing_; } // percent of the font's line height
    void setLineSpacing(double percent) { lineSpacing_ = percent; }

    // Sets RectLeft, RectTop, RectRight, RectBottom to the current column's text area.
    void LoadTextArea();
    double RectLeft() const { return rectLeft_; }
    double RectTop() const { return rectTop_; }
    double RectRight() const { return rectRight_; }
    double RectBottom() const { return rectBottom_; }

    // Lines
    void DrawLine(double x1, double y1, double x2, double y2);
    Rgb PenColor() const { return penColor_; }
    void setPenColor(Rgb color) { penColor_ = color; }
    double PenWidth() const { return penWidth_; }
    void setPenWidth(double twips) { penWidth_ = twips; }

    // Header and footer: left, centre and right sections joined by "|", drawn centred in the top
    // and bottom margins of every page. A page keeps the texts current when it ends.
    QString HeaderText() const { return headerText_; }
    void setHeaderText(const QString &text);
    QString FooterText() const { return footerText_; }
    void setFooterText(const QString &text);
    const FontSpec &HeaderFooterFont() const { return headerFont_; }
    void setHeaderFooterFont(const FontSpec &font) { headerFont_ = font; }
    QString HeaderFooterFontName() const { return headerFont_.family; }
    void setHeaderFooterFontName(const QString &name) { headerFont_.family = name; }
    double HeaderFooterFontSize() const { return headerFont_.pointSize; }
    void setHeaderFooterFontSize(double points) { headerFont_.pointSize = points; }
    bool HeaderFooterFontBold() const { return headerFont_.bold; }
    void setHeaderFooterFontBold(bool on) { headerFont_.bold = on; }
    bool HeaderFooterFontItalic() const { return headerFont_.italic; }
    void setHeaderFooterFontItalic(bool on) { headerFont_.italic = on; }
    bool HeaderFooterFontUnderline() const { return headerFont_.underline; }
    void setHeaderFooterFontUnderline(bool on) { headerFont_.underline = on; }
    Rgb HeaderFooterColor() const { return headerColor_; }
    void setHeaderFooterColor(Rgb color) { headerColor_ = color; }

    // The first page from `startPage` on whose text holds `text`; 0 when none does.
    int FindText(const QString &text, int startPage) const;

    // The text area of column `column` (1-based) on the current geometry.
    double columnLeft(int column) const;
    double columnRight(int column) const;
    double textBottom() const { return geometry_.height - geometry_.marginBottom; }

private:
    class EventScope;

    Page *openPage();
    void beginPage();
    void finishPage();
    void raise(PageHandler handler);
    void startLine();
    void moveToColumnStart();
    void writeRun(const QString &text);
    void endLine();
    double lineAdvance(const FontSpec &font) const;
    void makeRoomForLine();
    void dressPage(Page &page) const;
    void applyGeometry();

    std::vector<Page> pages_;
    bool open_ = false;
    int column_ = 1;
    int line_ = 1;
    double x_ = 0;
    double y_ = 0;
    double lineHeight_ = 0; // advance of the tallest run on the current line; 0 while it is empty
    double lineAscent_ = 0; // the line's baseline lies this far below CurrentY
    std::size_t lineFirstOp_ = 0; // where the current line's runs begin in the page's operations
    int eventDepth_ = 0;
    PageHandler onNewPage_;
    PageHandler onEndPage_;

    FontSpec font_;
    Rgb textColor_ = 0;
    PageGeometry geometry_;
    double indentLeft_ = 0;
    double spaceAfter_ = 0;
    double lineSpacing_ = 100;
    double measuredHeight_ = 0;
    double rectLeft_ = 0;
    double rectTop_ = 0;
    double rectRight_ = 0;
    double rectBottom_ = 0;
    Rgb penColor_ = 0;
    double penWidth_ = 1;

    QString headerText_;
    QString footerText_;
    FontSpec headerFont_;
    Rgb headerColor_ = 0;
};

} // namespace qm::surface
