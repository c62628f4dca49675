// Tables of the layout cursor. A table is gathered between StartTable and EndTable and laid out
// only at EndTable, so that the TableCell settings made after AddTable apply to every row,
// whichever page it lands on.
#include <qm/surface/LayoutCursor.h>

#include <qm/surface/Fonts.h>
#include <qm/surface/LineBreaking.h>

#include <algorithm>

namespace qm::surface {

namespace {

// The alignment sign in front of a column width; a sign other than > or ^, or none, gives left.
int alignmentCode(QStringView code) {
    if (code == u">") return AlignRight;
    if (code == u"^") return AlignCenter;
    return AlignLeft;
}

// The text with one trailing separator removed: rows and the column format end with one.
QString withoutTrailing(const QString &text, QChar separator) {
    // Just one separator goes, so an empty last row written on purpose survives: "a||" with
    // separator "|" becomes "a|", which still splits in two.
    return text.endsWith(separator) ? text.left(text.size() - 1) : text;
}

// Wraps one cell's text to lines no wider than `available`, apart from a single character that is
// wider by itself. Each line's join tells how it continues the one before: Space where a wrap
// swallowed spaces, Direct where a word was split. If "alpha beta" fits and "alpha beta gamma"
// does not, takeLine gives 10 characters of text but consumes 11, so "gamma" is joined with Space.
std::vector<CellLine> wrapCell(const QString &text, const MeasuredFont &font, double available) {
    // Most cells fit their column: the line would break after the text's last word, and that
    // one measure (of a text the font keeps) says so without measuring word by word.
    QStringView words = text;
    while (!words.isEmpty() && words.back() == u' ') words.chop(1);
    if (!words.isEmpty() && font.width(words) <= available) return {CellLine{words.toString(), LineJoin::None}};

    const MeasureText measure = [&font](QStringView part) { return font.width(part); };
    std::vector<CellLine> lines;
    QStringView rest = text;
    LineJoin join = LineJoin::None;
    while (!rest.isEmpty()) {
        // Passing true for `fresh` makes takeLine split a word too long for the cell, so the loop
        // moves on even in a very narrow column.
        const TakenLine taken = takeLine(rest, available, true, measure);
        // Spaces left over after a split yield an empty text and add no line, but a cell of
        // nothing but spaces still gets its one line.
        if (!taken.text.isEmpty() || lines.empty())
            lines.push_back(CellLine{taken.text, lines.empty() ? LineJoin::None : join});
        join = taken.consumed > taken.text.size() ? LineJoin::Space : LineJoin::Direct;
        rest = rest.mid(std::max<qsizetype>(1, taken.consumed));
    }
    // An empty cell counts as one empty line, so it still gives its row the height of a line.
    if (lines.empty()) lines.emplace_back();
    return lines;
}

} // namespace

// A table gathered but not yet ended is dropped here.
void LayoutCursor::StartTable() { table_ = PendingTable{}; }

// Splits the three strings into columns and rows and gives each cell a style. A second call before
// EndTable replaces columns, rows and styles, while the indent and the header repeat stay as set.
void LayoutCursor::AddTable(const QString &format, const QString &header, const QString &body) {
    if (!table_) StartTable();
    const QChar cellSeparator = !tableSeparators_.isEmpty() ? tableSeparators_[0] : QChar(u'\t');
    const QChar rowSeparator = tableSeparators_.size() > 1 ? tableSeparators_[1] : QChar(u'\r');
    PendingTable &table = *table_;

    table.columns.clear();
    // Only the format's first row counts, and empty parts make no column. In "^1500" the scan
    // stops at index 1, giving a centred column 1500 wide; a part without a number gets width 0.
    for (const QString &part : format.section(rowSeparator, 0, 0).split(cellSeparator, Qt::SkipEmptyParts)) {
        const QString column = part.trimmed();
        qsizetype digits = 0;
        while (digits < column.size() && !column[digits].isDigit() && column[digits] != u'.') ++digits;
        table.columns.push_back(
            TableColumn{column.mid(digits).toDouble(), alignmentCode(QStringView(column).left(digits).trimmed())});
    }

    table.rows.clear();
    const QString headerRow = withoutTrailing(header, rowSeparator);
    // Row 0 is the header even when it is empty, so body rows are numbered from 1 in TableCell and
    // EndTable alike.
    table.rows.push_back(headerRow.isEmpty() ? QStringList{} : headerRow.split(cellSeparator));
    const QString bodyRows = withoutTrailing(body, rowSeparator);
    // Splitting an empty string would give one empty row, hence the check.
    if (!bodyRows.isEmpty())
        for (const QString &row : bodyRows.split(rowSeparator)) table.rows.push_back(row.split(cellSeparator));

    // Cells take the font and colour current now; changing the cursor's font before EndTable does
    // not reach them, only TableCell does.
    table.styles.assign(table.rows.size(), {});
    for (std::vector<TableCellStyle> &row : table.styles)
        for (const TableColumn &column : table.columns) row.push_back(TableCellStyle{font_, textColor_, column.align});
    table.added = true;
}

// Changes a setting of the gathered table; ignored until AddTable has supplied rows. Indent and
// RepeatHeader concern the whole table and ignore the range, Link ignores the columns.
void LayoutCursor::TableCell(TableSetting setting, int row1, int col1, int row2, int col2, const QVariant &value) {
    if (!table_ || !table_->added) return;
    PendingTable &table = *table_;
    if (setting == TableSetting::Indent) {
        table.indent = value.toDouble();
        return;
    }
    if (setting == TableSetting::RepeatHeader) {
        table.repeatHeader = value.toBool();
        return;
    }
    const int rowCount = static_cast<int>(table.rows.size());
    if (setting == TableSetting::Link) {
        // A link belongs to a whole row: a reader clicks anywhere on it.
        table.links.resize(table.rows.size());
        const int last = std::min(row2 == LastRow ? rowCount - 1 : row2, rowCount - 1);
        for (int row = std::max(0, row1); row <= last; ++row)
            table.links[static_cast<std::size_t>(row)] = value.toString();
        return;
    }
    const int columnCount = static_cast<int>(table.columns.size());
    // Rows count from 0 (the header) and columns from 1, and the range is cut to the table. With 5
    // rows and 3 columns, rows 2 to 9 become 2 to 4, and columns 2 to LastColumn reach style
    // indices 1 and 2. A reversed range changes nothing.
    const int lastRow = std::min(row2 == LastRow ? rowCount - 1 : row2, rowCount - 1);
    const int lastColumn = std::min(col2 == LastColumn ? columnCount : col2, columnCount);
    for (int row = std::max(0, row1); row <= lastRow; ++row) {
        for (int column = std::max(1, col1); column <= lastColumn; ++column) {
            TableCellStyle &cell = table.styles[static_cast<std::size_t>(row)][static_cast<std::size_t>(column - 1)];
            switch (setting) {
            case TableSetting::FontName: cell.font.family = value.toString(); break;
            case TableSetting::FontSize: cell.font.pointSize = value.toDouble(); break;
            case TableSetting::FontBold: cell.font.bold = value.toBool(); break;
            case TableSetting::FontItalic: cell.font.italic = value.toBool(); break;
            case TableSetting::TextColor: cell.color = static_cast<Rgb>(value.toULongLong()); break;
            case TableSetting::Align: cell.align = value.toInt(); break;
            // These returned above and are listed only to complete the switch.
            case TableSetting::Indent:
            case TableSetting::RepeatHeader:
            case TableSetting::Link: break;
            }
        }
    }
}

// Wraps a row without touching the page, so that EndTable knows its height before choosing where
// it goes. Cells missing from a short row are taken as empty, and cells beyond the last column are
// ignored.
LayoutCursor::WrappedRow LayoutCursor::wrapTableRow(const PendingTable &table, std::size_t row) const {
    WrappedRow wrapped;
    for (std::size_t column = 0; column < table.columns.size(); ++column) {
        const TableCellStyle &style = table.styles[row][column];
        const QString text = static_cast<qsizetype>(column) < table.rows[row].size()
                                 ? table.rows[row][static_cast<qsizetype>(column)]
                                 : QString();
        const double available = table.columns[column].width - 2 * TableCellPadding;
        std::vector<CellLine> lines = wrapCell(text, *measuredFont(style.font), available);
        // The tallest cell sets the row height, each measured in its own font: three lines of
        // advance 200 beside one of 300 give 600.
        wrapped.height = std::max(wrapped.height, static_cast<double>(lines.size()) * lineAdvance(style.font));
        wrapped.cells.push_back(std::move(lines));
    }
    return wrapped;
}

// Puts a wrapped row's text and borders on the open page at y_ and returns its height. It leaves
// y_ and line_ alone; the caller advances them.
double LayoutCursor::layoutTableRow(const PendingTable &table, std::size_t row, const WrappedRow &wrapped, double left,
                                    bool topEdge) {
    Page *page = document_.openPage();
    if (!page) return 0;
    const double height = wrapped.height;
    double cellLeft = left;
    for (std::size_t column = 0; column < table.columns.size(); ++column) {
        const TableCellStyle &style = table.styles[row][column];
        const double width = table.columns[column].width;
        const std::shared_ptr<const MeasuredFont> measured = measuredFont(style.font);
        const QFontMetricsF &metrics = measured->metrics();
        const QString link = row < table.links.size() ? table.links[row] : QString();
        double top = y_;
        for (const CellLine &line : wrapped.cells[column]) {
            const double advance = measured->width(line.text);
            double x = cellLeft + TableCellPadding;
            // Right alignment keeps the padding, while centring uses the full width: an advance of
            // 400 in a 1000 wide cell starts 300 in.
            if (style.align == AlignRight) x = cellLeft + width - TableCellPadding - advance;
            else if (style.align == AlignCenter) x = cellLeft + (width - advance) / 2;
            if (!line.text.isEmpty()) {
                TextRun run{x, top, top + metrics.ascent(), advance, line.text, style.font, style.color, line.join};
                run.link = link;
                if (!events_.inPageEvent()) placeTargets(*page, run);
                page->ops.emplace_back(std::move(run));
            }
            top += lineAdvance(style.font);
        }
        cellLeft += width;
    }
    if (tableBorder_ != 0) {
        const double right = cellLeft;
        // Each row draws its bottom line, which serves as the top of the row below; only a row
        // with nothing of the table above it needs its own.
        if (topEdge) page->ops.emplace_back(LineOp{left, y_, right, y_, pen_.PenWidth(), pen_.PenColor()});
        page->ops.emplace_back(LineOp{left, y_ + height, right, y_ + height, pen_.PenWidth(), pen_.PenColor()});
        double x = left;
        // One vertical more than there are columns, to close the right side.
        for (std::size_t column = 0; column <= table.columns.size(); ++column) {
            page->ops.emplace_back(LineOp{x, y_, x, y_ + height, pen_.PenWidth(), pen_.PenColor()});
            if (column < table.columns.size()) x += table.columns[column].width;
        }
    }
    return height;
}

void LayoutCursor::EndTable() {
    if (!table_) return;
    // The table is moved to a local and the member cleared before any layout, so whatever a column
    // break sets off cannot alter the rows being laid out.
    const PendingTable table = std::move(*table_);
    table_.reset();
    if (!document_.isDocumentOpen() || !table.added || table.columns.empty()) return;
    if (lineHeight_ > 0) endLine(); // a table starts on a line of its own

    const bool hasHeader = !table.rows.front().isEmpty();
    // Each row is wrapped once: for its height, then for its runs (the header for each repeat).
    const WrappedRow header = hasHeader ? wrapTableRow(table, 0) : WrappedRow{};
    bool topEdge = true;
    for (std::size_t row = hasHeader ? 0 : 1; row < table.rows.size(); ++row) {
        const WrappedRow wrapped = row == 0 ? header : wrapTableRow(table, row);
        const double height = wrapped.height;
        // A row that is first in its column stays, however tall: breaking would not help.
        if (line_ >= 2 && y_ + height > frame_.textBottom() && !events_.atMaxEventDepth()) {
            BreakColumn();
            topEdge = true;
            // The header is not repeated before itself when row 0 is the one that moved.
            if (row > 0 && hasHeader && table.repeatHeader) {
                y_ += layoutTableRow(table, 0, header, frame_.columnLeft(column_) + indentLeft_ + table.indent, true);
                ++line_;
                // The repeated header's bottom line already closes the top of this row.
                topEdge = false;
            }
        }
        // The left edge is worked out anew for each row, because a break may have changed the
        // column.
        y_ += layoutTableRow(table, row, wrapped, frame_.columnLeft(column_) + indentLeft_ + table.indent, topEdge);
        // Rows count as lines, so from the second row in a column the check above may break.
        ++line_;
        topEdge = false;
    }
    y_ += spaceAfter_;
    startLine();
    x_ = frame_.columnLeft(column_) + indentLeft_;
}

} // namespace qm::surface
