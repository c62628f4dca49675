#pragma once
// The layout cursor of a surface: the writing position, the text properties, and the text,
// tables and pictures it writes onto the page being written, with the measuring that goes with
// them.
//
// Writing position: `CurrentY` is the top of the line being written, `CurrentX` where the next run
// starts. A paragraph's first line starts at `CurrentX`; its wrapped lines, and the line after
// it, start at the column's left edge plus `IndentLeft`. A line that would reach below the bottom
// margin moves to the next column, or to a new page after the last column, unless nothing has
// been written in the column yet (`CurrentLine` 1): a too-tall first line stays where it is
// rather than producing empty pages.
//
// Without an open document, writing operations do nothing and the position does not move.
//
// Naming: the PascalCase operations are the program's drawing-surface operations, spelled as the
// windows and the engine call them; the camelCase ones are this code's own, in Qt's convention.

#include <qm/surface/DocumentPages.h>
#include <qm/surface/LinePen.h>
#include <qm/surface/PageEvents.h>
#include <qm/surface/PageFrame.h>
#include <qm/surface/PageModel.h>
#include <qm/surface/TextStyles.h>

#include <QImage>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace qm::surface {

// Settings of `TableCell`. Rows count from 0 (the header row) and 1 (the first body row);
// columns from 1. Setting 11 decides whether the header row is repeated on every page that
// a table continues on; it is on unless set false.
enum class TableSetting : int {
    Indent = 1, // twips added to the table's left edge; the whole table, rows ignored
    FontName = 2,
    FontSize = 3,
    FontBold = 4,
    FontItalic = 5,
    TextColor = 6, // Rgb
    Align = 7,     // TextAlign of the cell text
    RepeatHeader = 11,
    Link = 12, // key of the target the rows' text jumps to (NavTarget), "" for none
};

// One line of a table cell's text, and how it continues the line above (a wrap at a space, or
// inside a word too wide for the cell), so that the text export can put the cell together again.
struct CellLine {
    QString text;
    LineJoin join = LineJoin::None;
};

class LayoutCursor {
public:
    // Writes onto the open page of `document`, in the columns of `frame`; reads the nesting of
    // `events` (what a page event writes is no link target, and breaks no more pages at the
    // deepest), draws table grids with `pen`, and calls `breakPage` to move to a new page after
    // the last column.
    LayoutCursor(DocumentPages &document, const PageFrame &frame, const PageEvents &events, const LinePen &pen,
                 std::function<void()> breakPage);
    LayoutCursor(const LayoutCursor &) = delete;
    LayoutCursor &operator=(const LayoutCursor &) = delete;

    void BreakColumn(); // the next column of this page; a new page after the last column
    int CurrentColumn() const { return column_; }
    int CurrentLine() const { return line_; }
    void setCurrentLine(int line) { line_ = line; }

    // Text
    void ParagraphText(const QString &text); // writes, wraps and ends the line; "" only ends it
    void InlineText(const QString &text);    // writes without ending the line, advancing CurrentX
    // The next run written continues the paragraph of the line above (a code line that its
    // composer wrapped), for exports that flow text.
    void ContinueParagraph() { nextJoin_ = LineJoin::Direct; }
    // The next paragraph written is a heading of this outline level (1 to 9; 0 none), until it
    // ends: its runs carry the level for the exports.
    void setOutlineLevel(int level) { outlineLevel_ = static_cast<std::uint8_t>(std::clamp(level, 0, 9)); }
    int OutlineLevel() const { return outlineLevel_; }
    // Writes an RTF document (a cover sheet saved by a word processor) from the current position:
    // its paragraphs, with their alignment, and its runs in their fonts, sizes, styles and
    // colours, wrapped like ParagraphText. The text properties are put back afterwards. Text
    // that is not RTF is written as plain paragraphs.
    void RtfText(const QString &rtf);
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

    const TextFont &font() const { return font_; }
    void setFont(const TextFont &font) { font_ = font; }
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
    int TextAlignment() const { return alignment_; }
    void setTextAlignment(int align) { alignment_ = align; }

    TextStyles &Styles() { return styles_; }
    const TextStyles &Styles() const { return styles_; }
    TextStyle currentStyle() const;
    void applyStyle(const TextStyle &style);

    // Navigation. AddTarget makes the next run written outside a page event the place `target`
    // leads to (its position is taken from that run); targets added before one run all land on
    // it. Runs written while Link is set jump to the target of that key.
    void AddTarget(NavTarget target);
    QString Link() const { return link_; }
    void setLink(const QString &key) { link_ = key; }

    // Tables. The separators are the cell separator then the row separator (the program sets TAB
    // then CR). AddTable takes the column format (per column an alignment code, "<" left,
    // ">" right, "^" centred, then the width in twips; any other code aligns left), the header row
    // (no cells: no header row) and the body rows; the cells are written at EndTable, after the
    // TableCell settings, starting at CurrentY below the text written so far. A row that does not
    // fit below moves whole to the next column or page, with the page events raised.
    // Tabs in written text move to the next multiple of this from the column's left edge.
    static constexpr double DefaultTabStop = 720;
    // Twips between a cell's edge and its text: little, as the narrow columns of an index in a
    // two-column page must still hold a short word such as "Page".
    static constexpr double TableCellPadding = 30;
    static constexpr int LastRow = -1;
    static constexpr int LastColumn = -1;
    QString TableSeparators() const { return tableSeparators_; }
    void setTableSeparators(const QString &separators) { tableSeparators_ = separators; }
    int TableBorder() const { return tableBorder_; } // 0 none; otherwise a grid round every cell
    void setTableBorder(int border) { tableBorder_ = border; }
    void StartTable();
    void AddTable(const QString &format, const QString &header, const QString &body);
    void TableCell(TableSetting setting, int row1, int col1, int row2, int col2, const QVariant &value);
    void EndTable();

    double IndentLeft() const { return indentLeft_; }
    // A line that has nothing on it yet and starts at the old indent moves to the new one, so
    // the indent takes effect from the next text written.
    void setIndentLeft(double twips);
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
    void setRectLeft(double twips) { rectLeft_ = twips; }
    void setRectTop(double twips) { rectTop_ = twips; }
    void setRectRight(double twips) { rectRight_ = twips; }
    void setRectBottom(double twips) { rectBottom_ = twips; }
    // Draws `image` stretched into the Rect rectangle of the page being written; an empty image,
    // or an empty rectangle, draws nothing.
    void setPicture(const QImage &image);

    // The page just added: writing starts at the top of its first column.
    void startPage();
    // A new document: no target is waiting for a run, and no link is set.
    void clearNavigation();
    // The document was thrown away: back to the first line of the first column, no table pending.
    void discardLayout();

private:
    struct TableCellStyle {
        TextFont font;
        Rgb color = 0;
        int align = AlignLeft;
    };
    struct TableColumn {
        double width = 0;
        int align = AlignLeft;
    };
    struct PendingTable {
        std::vector<TableColumn> columns;
        std::vector<QStringList> rows; // rows[0] is the header, empty when there is none
        std::vector<std::vector<TableCellStyle>> styles;
        double indent = 0;
        std::vector<QString> links; // per row, as TableSetting::Link sets them
        bool repeatHeader = true;
        bool added = false;
    };
    // A row's cells wrapped to their columns, and the height of its tallest cell.
    struct WrappedRow {
        std::vector<std::vector<CellLine>> cells;
        double height = 0;
    };
    WrappedRow wrapTableRow(const PendingTable &table, std::size_t row) const;
    double layoutTableRow(const PendingTable &table, std::size_t row, const WrappedRow &wrapped, double left,
                          bool topEdge);
    void alignLine();

    void startLine();
    void moveToColumnStart();
    void writeRun(const QString &text);
    void writePlainRun(const QString &text);
    void placeTargets(Page &page, TextRun &run);
    void advanceToTabStop();
    void endLine();
    // Ends a paragraph's line, keeping it in the page's blank lines when nothing was written on it.
    void endParagraphLine();
    double lineAdvance(const TextFont &font) const;
    void makeRoomForLine();

    DocumentPages &document_;
    const PageFrame &frame_;
    const PageEvents &events_;
    const LinePen &pen_;
    std::function<void()> breakPage_;

    int column_ = 1;
    int line_ = 1;
    double x_ = 0;
    double y_ = 0;
    double lineHeight_ = 0;                 // advance of the tallest run on the current line; 0 while it is empty
    double lineAscent_ = 0;                 // the line's baseline lies this far below CurrentY
    std::size_t lineFirstOp_ = 0;           // where the current line's runs begin in the page's operations
    LineJoin nextJoin_ = LineJoin::None;    // given to the next run written
    std::vector<NavTarget> pendingTargets_; // land on the next run written outside page events
    QString link_;
    std::uint8_t outlineLevel_ = 0; // given to the runs of the paragraph being written

    TextFont font_;
    Rgb textColor_ = 0;
    double indentLeft_ = 0;
    double spaceAfter_ = 0;
    double lineSpacing_ = 100;
    double measuredHeight_ = 0;
    double rectLeft_ = 0;
    double rectTop_ = 0;
    double rectRight_ = 0;
    double rectBottom_ = 0;

    int alignment_ = AlignLeft;
    TextStyles styles_{*this};
    QString tableSeparators_ = QStringLiteral("\t\r");
    int tableBorder_ = 0;
    std::optional<PendingTable> table_;
};

} // namespace qm::surface
