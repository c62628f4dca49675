/*
 * Gathers table rows as separated text and writes them to a surface as one formatted table. The
 * surface is set first, then the columns, whose count decides where AddColumns ends a row; header
 * and cells follow, and PrintGrid hands format, header and body over together. Setting columns
 * discards gathered rows, so it has to precede them. Row links are kept in step with the finished
 * rows and applied once the table exists.
 */
#include "engine/clsGrid.h"

#include "options/OptionModel.h"
#include "output/PrinterSetup.h"

#include "qm/Failure.h"
#include "qm/surface/Surface.h"

#include <cmath>
#include <cstdlib>
#include <exception>

namespace qm::engine {

namespace {

// The surface is told these same two characters in Initialise; format, header and body all rely on
// them.
constexpr QChar CellSeparator = u'\t';
constexpr QChar RowSeparator = u'\r';
constexpr std::int32_t ColorModeMonochrome = 1;
constexpr std::int32_t ColorModeColour = 2;

std::string trimmed(const std::string &text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The whole text read as a finite number; nothing for anything else.
bool parseNumber(const std::string &text, double &number) {
    if (text.empty()) return false;
    char *end = nullptr;
    number = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && std::isfinite(number);
}

// Unlike parseNumber, which reports failure by its result, this throws, so a bad width abandons
// the whole SetColumns call.
double relativeWidth(const std::string &text) {
    double number = 0;
    if (!parseNumber(text, number)) throw Failure(13, "Type mismatch");
    return number;
}

struct ColumnFormat {
    QString align;
    double relativeWidth = 0;
};

// "35" gives "<" and 35; "> 10" fails as a number, is split at its first space and gives ">" and
// 10. Text that is neither a number nor contains an inner space is refused.
ColumnFormat parseFormat(const std::string &format) {
    const std::string text = trimmed(format);
    double number = 0;
    if (parseNumber(text, number)) return {QStringLiteral("<"), number};
    const auto space = text.find(' ');
    if (space == std::string::npos) throw Failure(5, "Invalid procedure call or argument");
    return {QString::fromStdString(trimmed(text.substr(0, space))), relativeWidth(trimmed(text.substr(space + 1)))};
}

// Turns use of the grid before Initialise into an exception instead of a null dereference.
surface::Surface &surfaceOf(surface::Surface *surface) {
    if (!surface) throw Failure(91, "Object variable or With block variable not set");
    return *surface;
}

} // namespace

// Column format, header and last column index survive from an earlier table until they are set
// again.
void clsGrid::Initialise(surface::Surface &surface) {
    body_.clear();
    rowLinks_.clear();
    surface_ = &surface;
    surface.setTableSeparators(QString(CellSeparator) + RowSeparator);
    cellCount_ = 0;
}

void clsGrid::SetColumns(const std::vector<std::string> &formats) {
    try {
        surface::Surface &surface = surfaceOf(surface_);
        std::vector<ColumnFormat> columns;
        // All formats are parsed before any member changes, so one bad entry leaves the previous
        // columns and rows intact.
        for (const std::string &format : formats) columns.push_back(parseFormat(format));

        const options::clsFont &font = options::Options().Fonts.Item("Identifier Text");
        output::SetFont(font.Name, 8, options::Options().ColorMode == ColorModeColour ? font.Color : 0, font.Bold,
                        false, false);

        surface.LoadTextArea();
        const double usable = surface.RectRight() - surface.RectLeft() - ColumnMarginTwips;
        long total = 0;
        for (const ColumnFormat &column : columns) total += std::lrint(column.relativeWidth);
        // An empty format list also ends here, which keeps `lastColumn_` from becoming -1.
        if (total == 0) throw Failure(11, "Division by zero");

        QStringList parts;
        for (const ColumnFormat &column : columns) {
            // Widths are shares of the usable width: with 9000 twips and formats 35, 10 and 55,
            // the columns get 3150, 900 and 4950.
            const long width = std::lrint(usable * column.relativeWidth / static_cast<double>(total));
            parts << column.align + QString::number(width);
        }
        columnFormat_ = parts.join(CellSeparator) + RowSeparator;
        body_.clear();
        rowLinks_.clear();
        cellCount_ = 0;
        // Zero-based, to be compared with `cellCount_`: three columns give 2.
        lastColumn_ = static_cast<std::int16_t>(static_cast<int>(columns.size()) - 1);
    } catch (const std::exception &) {
        // The columns stay as they were; the table is written with them or not at all.
    }
}

// Each text is followed by a TAB and the last TAB then becomes the CR, so "Name" and "Page" give
// Name, TAB, Page, CR. Joined text of two characters or fewer, as from an empty list, leaves a
// bare CR. Call it between rows, since it restarts the cell count without closing a row.
void clsGrid::SetHeader(const std::vector<std::string> &texts) {
    QString joined;
    for (const std::string &text : texts) joined += QString::fromStdString(text) + CellSeparator;
    if (joined.size() > 2) {
        joined.back() = RowSeparator;
        header_ = joined;
    } else {
        header_ = QString(RowSeparator);
    }
    cellCount_ = 0;
}

// The count carries over between calls, so a row may be built in several calls and one call may
// fill several rows. With three columns, cells a, b, c, d close one row after c and leave d as the
// first cell of the next.
void clsGrid::AddColumns(const std::vector<std::string> &cells) {
    for (const std::string &cell : cells) {
        if (cellCount_ > 0) body_ += CellSeparator;
        body_ += QString::fromStdString(cell);
        if (cellCount_ >= lastColumn_) {
            body_ += RowSeparator;
            // An empty link for each closed row keeps the index in `rowLinks_` equal to the row's
            // position in the body.
            rowLinks_.emplace_back();
            cellCount_ = 0;
        } else {
            ++cellCount_;
        }
    }
}

// A row still being gathered is not affected; before any row is complete the call does nothing,
// and a second call replaces the first key.
void clsGrid::LinkLastRow(const QString &key) {
    if (!rowLinks_.empty()) rowLinks_.back() = key;
}

void clsGrid::PrintGrid(const std::string &category, std::int16_t level) {
    using surface::Surface;
    using surface::TableSetting;
    try {
        Surface &surface = surfaceOf(surface_);
        const options::clsFont &font = options::Options().Fonts.Item(category);
        surface.setTableBorder(0);
        surface.setSpaceAfter(20);
        const double savedIndent = surface.IndentLeft();
        // The paragraph indent is set aside while the table is written; `level` is applied through
        // the cells instead, level 2 giving 360 twips.
        surface.setIndentLeft(0);

        surface.StartTable();
        surface.AddTable(columnFormat_, header_, body_);

        constexpr int Header = 0;
        constexpr int FirstBodyRow = 1;
        constexpr int FirstColumn = 1;
        surface.TableCell(TableSetting::RepeatHeader, Header, FirstColumn, Surface::LastRow, Surface::LastColumn,
                          false);
        surface.TableCell(TableSetting::Indent, Header, FirstColumn, Surface::LastRow, Surface::LastColumn,
                          IndentStepTwips * level);
        const QString name = QString::fromStdString(font.Name);
        const auto color = options::Options().ColorMode == ColorModeMonochrome
                               ? surface::Rgb{0}
                               : static_cast<surface::Rgb>(font.Color) & 0xFFFFFFu;
        // Applies the category's font to a range of rows. Boldness is passed in, so the header is
        // bold and the body plain whatever the font's own setting.
        const auto styleRows = [&](int first, int last, bool bold) {
            surface.TableCell(TableSetting::FontName, first, FirstColumn, last, Surface::LastColumn, name);
            surface.TableCell(TableSetting::FontSize, first, FirstColumn, last, Surface::LastColumn,
                              static_cast<double>(font.Size));
            surface.TableCell(TableSetting::FontBold, first, FirstColumn, last, Surface::LastColumn, bold);
            surface.TableCell(TableSetting::TextColor, first, FirstColumn, last, Surface::LastColumn,
                              QVariant::fromValue(static_cast<qulonglong>(color)));
        };
        styleRows(Header, Header, true);
        styleRows(FirstBodyRow, Surface::LastRow, false);
        for (std::size_t row = 0; row < rowLinks_.size(); ++row)
            if (!rowLinks_[row].isEmpty()) {
                // Row 0 is the header, so `rowLinks_[0]` belongs to table row 1.
                const int number = FirstBodyRow + static_cast<int>(row);
                surface.TableCell(TableSetting::Link, number, FirstColumn, number, Surface::LastColumn, rowLinks_[row]);
            }

        surface.EndTable();
        surface.setSpaceAfter(10);
        surface.setIndentLeft(savedIndent);
        surface.setCurrentX(surface.IndentLeft());
        // Only the rows are dropped; columns and header remain for another table of the same
        // shape.
        body_.clear();
        rowLinks_.clear();
        cellCount_ = 0;
    } catch (const std::exception &) {
        // The table is lost, the document goes on.
    }
}

} // namespace qm::engine
