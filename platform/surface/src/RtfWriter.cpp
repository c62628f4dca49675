#include <qm/surface/RtfWriter.h>

#include <QFile>

#include <algorithm>
#include <utility>
#include <cmath>
#include <ostream>
#include <sstream>

#include "OutputFile.h"
#include "PageExtras.h"

namespace qm::surface {

namespace {

// Runs closer than this (in twips) stand on the same line; measured positions carry rounding.
constexpr double BaselineTolerance = 1.0;
// A horizontal gap wider than this between runs is a jump to a new position, written as a tab.
constexpr double TabGap = 30.0;

long twips(double value) { return std::lround(value); }

std::string number(long value) { return std::to_string(value); }

// Non-ASCII as \uN (a signed 16-bit value) and one fallback byte for readers without Unicode.
void appendUnicode(std::string &out, char16_t unit)
{
    out += "\\u";
    out += std::to_string(static_cast<std::int16_t>(unit));
    if (unit >= 0xA0 && unit <= 0xFF) {
        static const char hex[] = "0123456789abcdef";
        out += "\\'";
        out += hex[unit >> 4];
        out += hex[unit & 0xF];
    } else {
        out += '?';
    }
}

// Header text is RTF source already: keep it, only make it 7-bit.
std::string rtfSource(const QString &source)
{
    std::string out;
    for (const QChar c : source) {
        const char16_t unit = c.unicode();
        if (unit < 0x80)
            out += static_cast<char>(unit);
        else
            appendUnicode(out, unit);
    }
    return out;
}

std::string headerBody(const QString &header)
{
    QString body = header.trimmed();
    if (body.startsWith(QLatin1String("{\\rtf1")) && body.endsWith(u'}')) {
        body = body.mid(6, body.size() - 7);
        if (body.startsWith(u' ')) body.remove(0, 1); // the delimiter of \rtf1, not text
    }
    return rtfSource(body);
}

class Tables {
public:
    int font(const QString &family)
    {
        const auto found = std::find(fonts_.begin(), fonts_.end(), family);
        if (found != fonts_.end()) return static_cast<int>(found - fonts_.begin());
        fonts_.push_back(family);
        return static_cast<int>(fonts_.size() - 1);
    }
    // Index 0 of the colour table is the reader's automatic colour, so ours start at 1.
    int color(Rgb rgb)
    {
        const auto found = std::find(colors_.begin(), colors_.end(), rgb);
        if (found != colors_.end()) return static_cast<int>(found - colors_.begin()) + 1;
        colors_.push_back(rgb);
        return static_cast<int>(colors_.size());
    }
    std::string fontTable() const
    {
        std::string out = "{\\fonttbl";
        for (std::size_t i = 0; i < fonts_.size(); ++i) {
            QString name = fonts_[i];
            name.remove(u';'); // ";" ends a font table entry
            out += "{\\f" + std::to_string(i) + "\\fnil\\fcharset0 " + rtfEscape(name) + ";}";
        }
        return out + "}";
    }
    std::string colorTable() const
    {
        std::string out = "{\\colortbl;";
        for (const Rgb rgb : colors_)
            out += "\\red" + std::to_string(rgb & 0xFF) + "\\green" +
                   std::to_string((rgb >> 8) & 0xFF) + "\\blue" +
                   std::to_string((rgb >> 16) & 0xFF) + ";";
        return out + "}";
    }

private:
    std::vector<QString> fonts_;
    std::vector<Rgb> colors_;
};

std::string sectionGeometry(const PageGeometry &g)
{
    std::string geometry = "\\pgwsxn" + number(twips(g.width)) + "\\pghsxn" + number(twips(g.height)) +
                           "\\marglsxn" + number(twips(g.marginLeft)) + "\\margrsxn" +
                           number(twips(g.marginRight)) + "\\margtsxn" + number(twips(g.marginTop)) +
                           "\\margbsxn" + number(twips(g.marginBottom));
    // The page's columns are the section's: the text of each column follows a \column break.
    if (g.columns > 1) geometry += "\\cols" + number(g.columns) + "\\colsx" + number(twips(g.columnSpacing));
    return geometry;
}

// \brdrwN allows 1 to 75 twips for a single line.
std::string penWidth(double width)
{
    return number(std::clamp(twips(width), 1L, 75L));
}

// The page border a section carries: what the border kind draws around the text area, measured
// from the text (the default of \pgbrdropt) at the gap the surface keeps; the lines between
// columns of kinds 5-7 are the section's \linebetcol.
struct SectionBorder {
    BorderSides sides;
    BorderPen pen;
    bool operator==(const SectionBorder &) const = default;
};

SectionBorder sectionBorderOf(const Page &page)
{
    SectionBorder border{borderSides(page.border), {}};
    if (border.sides.any()) border.pen = borderPen(page);
    return border;
}

std::string sectionBorder(const SectionBorder &border, Tables &tables)
{
    const std::string between = border.sides.betweenColumns ? "\\linebetcol" : "";
    if (!border.sides.any()) return between;
    const std::string line = "\\brdrs\\brdrw" + penWidth(border.pen.width) + "\\brsp" +
                             number(twips(borderGap())) + "\\brdrcf" +
                             std::to_string(tables.color(border.pen.color));
    std::string out;
    if (border.sides.top) out += "\\pgbrdrt" + line;
    if (border.sides.left) out += "\\pgbrdrl" + line;
    if (border.sides.bottom) out += "\\pgbrdrb" + line;
    if (border.sides.right) out += "\\pgbrdrr" + line;
    return out + between;
}

// A horizontal rule as a paragraph one point high whose bottom border is the line, indented to the
// line's ends.
std::string ruleParagraph(const HorizontalRule &rule, const PageGeometry &g, Tables &tables)
{
    const double columnLeft = columnLeftEdge(g, rule.column);
    const double left = std::max(0.0, rule.left - columnLeft);
    const double right = std::max(0.0, columnLeft + columnWidth(g) - rule.right);
    return "\\pard\\plain\\li" + number(twips(left)) + "\\ri" + number(twips(right)) +
           "\\sl-20\\slmult0\\brdrb\\brdrs\\brdrw" + penWidth(rule.penWidth) + "\\brdrcf" +
           std::to_string(tables.color(rule.color)) + "\\fs2\\par\n";
}

// A picture as a shape placed on the page where the preview draws it, behind the text and not
// wrapping it (a watermark), anchored in a paragraph one point high at the start of the page.
std::string pictureShape(const PictureOp &picture, const QByteArray &png, int shapeId)
{
    std::string out = "\\pard\\plain\\sl-20\\slmult0\\fs2{\\shp{\\*\\shpinst\\shpleft" +
                      number(twips(picture.left)) + "\\shptop" + number(twips(picture.top)) +
                      "\\shpright" + number(twips(picture.right)) + "\\shpbottom" +
                      number(twips(picture.bottom)) +
                      "\\shpfhdr0\\shpbxpage\\shpbxignore\\shpbypage\\shpbyignore\\shpwr3\\shpwrk0"
                      "\\shpfblwtxt1\\shpz0\\shplid" +
                      std::to_string(shapeId) +
                      "{\\sp{\\sn shapeType}{\\sv 75}}{\\sp{\\sn fBehindDocument}{\\sv 1}}"
                      "{\\sp{\\sn pib}{\\sv {\\pict\\pngblip\\picw" +
                      std::to_string(picture.image.width()) + "\\pich" +
                      std::to_string(picture.image.height()) + "\\picwgoal" +
                      number(twips(picture.right - picture.left)) + "\\pichgoal" +
                      number(twips(picture.bottom - picture.top)) + "\n";
    // The picture data as hex, in lines short enough for any reader.
    constexpr qsizetype HexLine = 128;
    const QByteArray hex = png.toHex();
    out.reserve(out.size() + static_cast<std::size_t>(hex.size() + hex.size() / HexLine + 32));
    for (qsizetype at = 0; at < hex.size(); at += HexLine) {
        out.append(hex.constData() + at, static_cast<std::size_t>(std::min(HexLine, hex.size() - at)));
        out += '\n';
    }
    return out + "}}}}}\\par\n";
}

std::string runText(const TextRun &run, Tables &tables)
{
    std::string out = "{\\f" + std::to_string(tables.font(run.font.family)) + "\\fs" +
                      number(std::lround(run.font.pointSize * 2));
    if (run.font.bold) out += "\\b";
    if (run.font.italic) out += "\\i";
    if (run.font.underline) out += "\\ul";
    if (run.font.strikethrough) out += "\\strike";
    out += "\\cf" + std::to_string(tables.color(run.color)) + " " + rtfEscape(run.text) + "}";
    return out;
}

std::string paragraph(const std::vector<TextRun> &line, const PageGeometry &g, Tables &tables)
{
    // Indents and tab stops count from the left edge of the line's column.
    const double columnLeft = columnLeftEdge(g, columnAt(g, line.front().x));
    const double indent = std::max(0.0, line.front().x - columnLeft);
    std::string stops;
    std::string body;
    double end = line.front().x;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const TextRun &run = line[i];
        if (i > 0 && run.x - end > TabGap) {
            stops += "\\tx" + number(twips(run.x - columnLeft));
            body += "\\tab ";
        }
        body += runText(run, tables);
        end = std::max(end, run.x + run.width);
    }
    return "\\pard\\plain\\li" + number(twips(indent)) + stops + " " + body + "\\par\n";
}

QString headerOf(const RtfOptions &options, std::size_t page)
{
    return page < options.pageHeaders.size() ? options.pageHeaders[page] : options.header;
}

} // namespace

std::vector<std::vector<TextRun>> textLines(const Page &page)
{
    // A page of several columns reads column by column.
    const auto columnOf = [&page](const TextRun &run) { return columnAt(page.geometry, run.x); };
    std::vector<std::pair<int, TextRun>> runs;
    for (const DrawOp &op : page.ops)
        if (const auto *run = std::get_if<TextRun>(&op)) runs.emplace_back(columnOf(*run), *run);
    for (const TextRun &blank : page.blankLines) runs.emplace_back(columnOf(blank), blank);
    std::stable_sort(runs.begin(), runs.end(), [](const auto &a, const auto &b) {
        return a.first != b.first ? a.first < b.first : a.second.baseline < b.second.baseline;
    });
    std::vector<std::vector<TextRun>> lines;
    int lineColumn = -1;
    for (const auto &[column, run] : runs) {
        if (lines.empty() || column != lineColumn ||
            run.baseline - lines.back().front().baseline > BaselineTolerance)
            lines.emplace_back();
        lineColumn = column;
        lines.back().push_back(run);
    }
    for (auto &line : lines)
        std::stable_sort(line.begin(), line.end(),
                         [](const TextRun &a, const TextRun &b) { return a.x < b.x; });
    return lines;
}

std::string rtfEscape(const QString &text)
{
    std::string out;
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        switch (unit) {
        case u'\\': out += "\\\\"; break;
        case u'{': out += "\\{"; break;
        case u'}': out += "\\}"; break;
        case u'\t': out += "\\tab "; break;
        default:
            if (unit < 0x20 || unit == 0x7F) break; // no meaning in running text
            if (unit < 0x80)
                out += static_cast<char>(unit);
            else
                appendUnicode(out, unit);
        }
    }
    return out;
}

void writeRtf(const std::vector<Page> &pages, std::ostream &out, const RtfOptions &options)
{
    Tables tables;
    // The header template names \f0; the first font of the document is the one it gets.
    tables.font(FontSpec{}.family);
    PngCache pngs;
    int shapeId = 1024;
    std::ostringstream body;
    QString currentHeader;
    SectionBorder currentBorder;
    int currentColumns = 1;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const Page &page = pages[i];
        const QString header = headerOf(options, i);
        // The page border is a section property too: a change of it starts a section.
        const SectionBorder border = sectionBorderOf(page);
        const int columns = std::max(1, page.geometry.columns);
        if (i == 0 || header != currentHeader || border != currentBorder || columns != currentColumns) {
            if (i > 0) body << "\\sect";
            body << "\\sectd" << sectionGeometry(page.geometry) << sectionBorder(border, tables) << "\n";
            if (!header.trimmed().isEmpty())
                body << "{\\header\\pard\\plain " << headerBody(header) << "}\n";
            currentHeader = header;
            currentBorder = border;
            currentColumns = columns;
        } else {
            body << "\\page\n";
        }
        for (const PictureOp &picture : page.pictures) {
            const QByteArray &png = pngs.png(picture.image);
            if (!png.isEmpty()) body << pictureShape(picture, png, ++shapeId);
        }
        // Rules go between the lines of text at their height: before the first line whose
        // baseline lies below them.
        // Both are in column order; a column's text begins after a \column break.
        const std::vector<HorizontalRule> rules = horizontalRules(page);
        auto rule = rules.begin();
        int column = 0;
        const auto moveToColumn = [&](int wanted) {
            for (; column < wanted; ++column) body << "\\column\n";
        };
        for (const auto &line : textLines(page)) {
            const int lineColumn = columnAt(page.geometry, line.front().x);
            for (; rule != rules.end() && (rule->column < lineColumn ||
                                           (rule->column == lineColumn && rule->y < line.front().baseline));
                 ++rule) {
                moveToColumn(rule->column);
                body << ruleParagraph(*rule, page.geometry, tables);
            }
            moveToColumn(lineColumn);
            body << paragraph(line, page.geometry, tables);
        }
        for (; rule != rules.end(); ++rule) {
            moveToColumn(rule->column);
            body << ruleParagraph(*rule, page.geometry, tables);
        }
    }
    const PageGeometry first = pages.empty() ? PageGeometry{} : pages.front().geometry;
    out << "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n"
        << tables.fontTable() << "\n"
        << tables.colorTable() << "\n"
        << "\\paperw" << twips(first.width) << "\\paperh" << twips(first.height) << "\\margl"
        << twips(first.marginLeft) << "\\margr" << twips(first.marginRight) << "\\margt"
        << twips(first.marginTop) << "\\margb" << twips(first.marginBottom) << "\n"
        << body.str() << "}\n";
}

bool writeRtf(const std::vector<Page> &pages, const QString &path, const RtfOptions &options,
              QString *error)
{
    std::ostringstream text;
    writeRtf(pages, text, options);
    return writeOutputFile(path, text.str(), error);
}

} // namespace qm::surface
