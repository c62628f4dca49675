#include <qm/surface/RtfWriter.h>

#include <QFile>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <utility>
#include <cmath>
#include <ostream>
#include <sstream>

#include <qm/surface/Fonts.h>

#include "OutputFile.h"
#include "PageExtras.h"
#include "RtfFlow.h"

namespace qm::surface {

namespace {

// Runs closer than this (in twips) stand on the same line; measured positions carry rounding.
constexpr double BaselineTolerance = 1.0;
// A horizontal gap wider than this between runs is a jump to a new position, written as a tab.
constexpr double TabGap = 30.0;

long twips(double value) { return std::lround(value); }

std::string number(long value) { return std::to_string(value); }

// Non-ASCII as \uN (a signed 16-bit value) and one fallback byte for readers without Unicode.
void appendUnicode(std::string &out, char16_t unit) {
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
std::string rtfSource(const QString &source) {
    std::string out;
    for (const QChar c : source) {
        const char16_t unit = c.unicode();
        if (unit < 0x80) out += static_cast<char>(unit);
        else appendUnicode(out, unit);
    }
    return out;
}

std::string headerBody(const QString &header) {
    QString body = header.trimmed();
    if (body.startsWith(QLatin1String("{\\rtf1")) && body.endsWith(u'}')) {
        body = body.mid(6, body.size() - 7);
        if (body.startsWith(u' ')) body.remove(0, 1); // the delimiter of \rtf1, not text
    }
    return rtfSource(body);
}

class Tables {
public:
    int font(const QString &family) {
        const auto found = std::find(fonts_.begin(), fonts_.end(), family);
        if (found != fonts_.end()) return static_cast<int>(found - fonts_.begin());
        fonts_.push_back(family);
        return static_cast<int>(fonts_.size() - 1);
    }
    // Index 0 of the colour table is the reader's automatic colour, so ours start at 1.
    int color(Rgb rgb) {
        const auto found = std::find(colors_.begin(), colors_.end(), rgb);
        if (found != colors_.end()) return static_cast<int>(found - colors_.begin()) + 1;
        colors_.push_back(rgb);
        return static_cast<int>(colors_.size());
    }
    std::string fontTable() const {
        std::string out = "{\\fonttbl";
        for (std::size_t i = 0; i < fonts_.size(); ++i) {
            QString name = fonts_[i];
            name.remove(u';'); // ";" ends a font table entry
            out += "{\\f" + std::to_string(i) + "\\fnil\\fcharset0 " + rtfEscape(name) + ";}";
        }
        return out + "}";
    }
    std::string colorTable() const {
        std::string out = "{\\colortbl;";
        for (const Rgb rgb : colors_)
            out += "\\red" + std::to_string(rgb & 0xFF) + "\\green" + std::to_string((rgb >> 8) & 0xFF) + "\\blue" +
                   std::to_string((rgb >> 16) & 0xFF) + ";";
        return out + "}";
    }

private:
    std::vector<QString> fonts_;
    std::vector<Rgb> colors_;
};

std::string sectionGeometry(const PageGeometry &g) {
    std::string geometry = "\\pgwsxn" + number(twips(g.width)) + "\\pghsxn" + number(twips(g.height)) + "\\marglsxn" +
                           number(twips(g.marginLeft)) + "\\margrsxn" + number(twips(g.marginRight)) + "\\margtsxn" +
                           number(twips(g.marginTop)) + "\\margbsxn" + number(twips(g.marginBottom));
    // The page's columns are the section's: the text of each column follows a \column break.
    if (g.columns > 1) geometry += "\\cols" + number(g.columns) + "\\colsx" + number(twips(g.columnSpacing));
    return geometry;
}

// The page border a section carries: what the border kind draws around the text area, measured
// from the text (the default of \pgbrdropt) at the gap the surface keeps; the lines between
// columns of kinds 5-7 are the section's \linebetcol.
struct SectionBorder {
    BorderSides sides;
    BorderPen pen;
    bool operator==(const SectionBorder &) const = default;
};

SectionBorder sectionBorderOf(const Page &page) {
    SectionBorder border{borderSides(page.border), {}};
    if (border.sides.any()) border.pen = borderPen(page);
    return border;
}

std::string sectionBorder(const SectionBorder &border, Tables &tables) {
    const std::string between = border.sides.betweenColumns ? "\\linebetcol" : "";
    if (!border.sides.any()) return between;
    const std::string line = "\\brdrs\\brdrw" + number(rulePenWidth(border.pen.width)) + "\\brsp" +
                             number(twips(borderGap())) + "\\brdrcf" + std::to_string(tables.color(border.pen.color));
    std::string out;
    if (border.sides.top) out += "\\pgbrdrt" + line;
    if (border.sides.left) out += "\\pgbrdrl" + line;
    if (border.sides.bottom) out += "\\pgbrdrb" + line;
    if (border.sides.right) out += "\\pgbrdrr" + line;
    return out + between;
}

// Paragraph properties every paragraph starts from: an exact line height, so that the word
// processor neither grows a line to its font nor moves a lone line of a paragraph to keep it
// company (each line is a paragraph of its own).
std::string paragraphStart(long height, long spaceBefore) {
    std::string out = "\\pard\\plain\\nowidctlpar\\sl-" + number(height) + "\\slmult0";
    if (spaceBefore > 0) out += "\\sb" + number(spaceBefore);
    return out;
}

// A horizontal rule as a paragraph one point high whose bottom border is the line, indented to the
// line's ends.
std::string ruleParagraph(const FlowParagraph &paragraph, const PageGeometry &g, Tables &tables, long spaceBefore) {
    const HorizontalRule &rule = *paragraph.rule;
    const double columnLeft = columnLeftEdge(g, rule.column);
    const double left = std::max(0.0, rule.left - columnLeft);
    const double right = std::max(0.0, columnLeft + columnWidth(g) - rule.right);
    std::string out = paragraphStart(paragraph.height, spaceBefore);
    if (paragraph.spaceAfter > 0) out += "\\sa" + number(paragraph.spaceAfter);
    return out + "\\li" + number(twips(left)) + "\\ri" + number(twips(right)) + "\\brdrb\\brdrs\\brdrw" +
           number(rulePenWidth(rule.penWidth)) + "\\brdrcf" + std::to_string(tables.color(rule.color)) + "\\fs2\\par\n";
}

// A picture as a shape placed on the page where the preview draws it, behind the text and not
// wrapping it (a watermark). It is anchored in the first paragraph of its page, which it takes
// no room from.
std::string pictureShape(const PictureOp &picture, const QByteArray &png, int shapeId) {
    std::string out =
        "{\\shp{\\*\\shpinst\\shpleft" + number(twips(picture.left)) + "\\shptop" + number(twips(picture.top)) +
        "\\shpright" + number(twips(picture.right)) + "\\shpbottom" + number(twips(picture.bottom)) +
        "\\shpfhdr0\\shpbxpage\\shpbxignore\\shpbypage\\shpbyignore\\shpwr3\\shpwrk0"
        "\\shpfblwtxt1\\shpz0\\shplid" +
        std::to_string(shapeId) +
        "{\\sp{\\sn shapeType}{\\sv 75}}{\\sp{\\sn fBehindDocument}{\\sv 1}}"
        "{\\sp{\\sn pib}{\\sv {\\pict\\pngblip\\picw" +
        std::to_string(picture.image.width()) + "\\pich" + std::to_string(picture.image.height()) + "\\picwgoal" +
        number(twips(picture.right - picture.left)) + "\\pichgoal" + number(twips(picture.bottom - picture.top)) + "\n";
    // The picture data as hex, in lines short enough for any reader.
    constexpr qsizetype HexLine = 128;
    const QByteArray hex = png.toHex();
    out.reserve(out.size() + static_cast<std::size_t>(hex.size() + hex.size() / HexLine + 32));
    for (qsizetype at = 0; at < hex.size(); at += HexLine) {
        out.append(hex.constData() + at, static_cast<std::size_t>(std::min(HexLine, hex.size() - at)));
        out += '\n';
    }
    return out + "}}}}}";
}

std::string runProperties(const TextFont &font, Rgb color, Tables &tables) {
    std::string out =
        "\\f" + std::to_string(tables.font(font.family)) + "\\fs" + number(std::lround(font.pointSize * 2));
    if (font.bold) out += "\\b";
    if (font.italic) out += "\\i";
    if (font.underline) out += "\\ul";
    if (font.strikethrough) out += "\\strike";
    return out + "\\cf" + std::to_string(tables.color(color));
}

std::string runText(const TextRun &run, Tables &tables) {
    return "{" + runProperties(run.font, run.color, tables) + " " + rtfEscape(run.text) + "}";
}

// A dot leader that the contents end a line with, before the page number: "Name.......12".
struct Leader {
    QString text;
    QString page;
};

std::optional<Leader> leaderOf(const QString &text) {
    static const QRegularExpression pattern(QStringLiteral("^(.*?)\\.{6,}(\\d+)$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch()) return std::nullopt;
    return Leader{match.captured(1), match.captured(2)};
}

int outlineLevelOf(const std::vector<TextRun> &line) {
    int level = 0;
    for (const TextRun &run : line) level = std::max<int>(level, run.outlineLevel);
    return level;
}

// The paragraph of a line, its first run at the left indent; a horizontal gap becomes a tab to a
// stop at the next run, and a dot leader a right-aligned stop with dots. The paragraph mark
// takes the line's largest size, so that nothing of the line falls back to the reader's 12 points.
std::string paragraph(const FlowParagraph &flow, const PageGeometry &g, Tables &tables, long spaceBefore,
                      const std::string &anchored) {
    const std::vector<TextRun> &line = flow.runs;
    // Indents and tab stops count from the left edge of the line's column.
    const double columnLeft = columnLeftEdge(g, flow.column);
    const double indent = std::max(0.0, line.front().x - columnLeft);
    std::string stops;
    std::string body;
    double end = line.front().x;
    const TextRun *largest = &line.front();
    for (std::size_t i = 0; i < line.size(); ++i) {
        const TextRun &run = line[i];
        if (run.font.pointSize > largest->font.pointSize) largest = &run;
        if (i > 0 && run.x - end > TabGap) {
            stops += "\\tx" + number(twips(run.x - columnLeft));
            body += "\\tab ";
        }
        if (const std::optional<Leader> leader = leaderOf(run.text); leader && i + 1 == line.size()) {
            stops += "\\tqr\\tldot\\tx" + number(twips(run.x + run.width - columnLeft));
            body += "{" + runProperties(run.font, run.color, tables) + " " + rtfEscape(leader->text) + "\\tab " +
                    rtfEscape(leader->page) + "}";
        } else {
            body += runText(run, tables);
        }
        end = std::max(end, run.x + run.width);
    }
    std::string out = paragraphStart(flow.height, spaceBefore);
    if (const int level = outlineLevelOf(line); level > 0)
        out += "\\s" + std::to_string(level) + "\\outlinelevel" + std::to_string(level - 1);
    return out + "\\li" + number(twips(indent)) + stops + " " + anchored + body + "{\\fs" +
           number(std::lround(largest->font.pointSize * 2)) + "\\par}\n";
}

// The styles of the headings, so that a word processor shows the document's structure.
std::string styleSheet() {
    std::string out = "{\\stylesheet{\\s0 Normal;}";
    for (int level = 1; level <= 9; ++level)
        out += "{\\s" + std::to_string(level) + "\\outlinelevel" + std::to_string(level - 1) +
               "\\sbasedon0\\snext0 heading " + std::to_string(level) + ";}";
    return out + "}";
}

// Centre and right tab stops for a header or footer of three sections, as the page draws them.
std::string bandStops(const PageGeometry &g) {
    const double width = g.width - g.marginLeft - g.marginRight;
    return "\\tqc\\tx" + number(twips(width / 2)) + "\\tqr\\tx" + number(twips(width));
}

// The header source with the band's tab stops on its paragraph: the first \pard of the source
// resets paragraph properties, so the stops go right after it.
std::string headerWithStops(const QString &header, const PageGeometry &g) {
    std::string body = headerBody(header);
    const std::size_t pard = body.find("\\pard");
    if (pard != std::string::npos &&
        (pard + 5 >= body.size() || !std::isalpha(static_cast<unsigned char>(body[pard + 5]))))
        body.insert(pard + 5, bandStops(g));
    return body;
}

// A section of a header or footer with its page number as a field: the "Page N" that the
// dressing writes for this page reads the word processor's own page number. The field carries
// the run's formatting (a reader gives a field its own otherwise) and `shown` as its last
// result, for readers that do not update fields.
std::string bandText(const QString &text, int pageNumber, const std::string &properties, const std::string &shown) {
    const QString number = QString::number(pageNumber);
    const QString page = QStringLiteral("Page ") + number;
    const qsizetype at = text.indexOf(page);
    if (at < 0 || (at + page.size() < text.size() && text[at + page.size()].isDigit())) return rtfEscape(text);
    return rtfEscape(text.left(at)) + "Page {\\field{\\*\\fldinst{" + properties + " PAGE}}{\\fldrslt{" + properties +
           " " + shown + "}}}" + rtfEscape(text.mid(at + page.size()));
}

// The footer of a page as RTF: its sections at the left margin, centred and at the right
// margin, in their font, the page number's field showing `shownPage` (none when 0: pages whose
// footers differ only in their number then compare equal). Empty when the page has no footer.
std::string footerSource(const Page &page, int pageNumber, int shownPage, Tables &tables) {
    const PageBand &band = page.footer;
    if (band.runs.empty()) return {};
    const PageGeometry &g = page.geometry;
    const double left = g.marginLeft;
    const double right = g.width - g.marginRight;
    const std::string properties = runProperties(band.runs.front().font, band.runs.front().color, tables);
    const std::string shown = shownPage > 0 ? std::to_string(shownPage) : std::string();
    std::array<std::string, 3> sections;
    for (const TextRun &run : band.runs) {
        const std::size_t section = std::fabs(run.x - left) < 1 ? 0 : std::fabs(run.x + run.width - right) < 1 ? 2 : 1;
        sections[section] += bandText(run.text, pageNumber, properties, shown);
    }
    return "\\pard\\plain\\nowidctlpar" + bandStops(g) + properties + " " + sections[0] + "\\tab " + sections[1] +
           "\\tab " + sections[2] + "\\par";
}

// Where the header's text begins below the top of the page and the footer's ends above its
// bottom, as the page lays them out; without a laid-out band, a quarter of the margin, so that a
// header or footer of one line stays out of the text area.
std::string bandPlaces(const Page &page) {
    const PageGeometry &g = page.geometry;
    double headerY = g.marginTop / 4;
    double footerY = g.marginBottom / 4;
    if (!page.header.runs.empty()) headerY = page.header.runs.front().top;
    if (!page.footer.runs.empty()) {
        const TextRun &run = page.footer.runs.front();
        footerY = g.height - (run.top + fontMetrics(run.font).height());
    }
    return "\\headery" + number(twips(std::max(0.0, headerY))) + "\\footery" + number(twips(std::max(0.0, footerY)));
}

QString headerOf(const RtfOptions &options, std::size_t page) {
    return page < options.pageHeaders.size() ? options.pageHeaders[page] : options.header;
}

} // namespace

std::vector<std::vector<const TextRun *>> textLineRuns(const Page &page) {
    // A page of several columns reads column by column. Runs are sorted and grouped as pointers:
    // a run is a text, a font family and a link, three strings a copy would count up and down.
    struct PlacedRun {
        int column;
        const TextRun *run;
    };
    std::vector<PlacedRun> runs;
    runs.reserve(page.ops.size() + page.blankLines.size());
    for (const DrawOp &op : page.ops)
        if (const auto *run = std::get_if<TextRun>(&op)) runs.push_back({columnAt(page.geometry, run->x), run});
    for (const TextRun &blank : page.blankLines) runs.push_back({columnAt(page.geometry, blank.x), &blank});
    std::stable_sort(runs.begin(), runs.end(), [](const PlacedRun &a, const PlacedRun &b) {
        return a.column != b.column ? a.column < b.column : a.run->baseline < b.run->baseline;
    });
    // Each line is made once its end is known, so that a long code line is not grown token by
    // token.
    std::vector<std::vector<const TextRun *>> lines;
    const auto endLine = [&](std::size_t first, std::size_t end) {
        std::vector<const TextRun *> &line = lines.emplace_back();
        line.reserve(end - first);
        for (std::size_t i = first; i < end; ++i) line.push_back(runs[i].run);
        std::stable_sort(line.begin(), line.end(), [](const TextRun *a, const TextRun *b) { return a->x < b->x; });
    };
    std::size_t lineStart = 0;
    for (std::size_t i = 1; i < runs.size(); ++i) {
        if (runs[i].column != runs[lineStart].column ||
            runs[i].run->baseline - runs[lineStart].run->baseline > BaselineTolerance) {
            endLine(lineStart, i);
            lineStart = i;
        }
    }
    if (!runs.empty()) endLine(lineStart, runs.size());
    return lines;
}

std::vector<std::vector<TextRun>> textLines(const Page &page) {
    std::vector<std::vector<TextRun>> lines;
    for (const std::vector<const TextRun *> &runs : textLineRuns(page)) {
        std::vector<TextRun> &line = lines.emplace_back();
        line.reserve(runs.size());
        for (const TextRun *run : runs) line.push_back(*run);
    }
    return lines;
}

std::string rtfEscape(const QString &text) {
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
            if (unit < 0x80) out += static_cast<char>(unit);
            else appendUnicode(out, unit);
        }
    }
    return out;
}

namespace {

// Where the word processor stands while the text flows: the page and column (from 0) of the
// last paragraph written and how far down that column it reached. A column of ours that ends
// because the next paragraph no longer fits ends the same way there, so only a column that
// ends early (a new chapter, a table row moved on whole) needs a break of its own.
struct FlowPosition {
    std::size_t page = 0;
    int column = 0;
    long bottom = 0;
    bool empty = true; // nothing written in the column yet
};

long textBottom(const PageGeometry &g) { return twips(g.height) - twips(g.marginBottom); }

// Moves the flow to `column` of `page`, writing the breaks the word processor needs to get there;
// `height` is what the first paragraph there takes.
void moveTo(std::ostringstream &body, FlowPosition &at, std::size_t page, int column, long height,
            const PageGeometry &g) {
    if (at.page == page && at.column == column) return;
    const int columns = std::max(1, g.columns);
    const bool nextColumn = at.page == page && column == at.column + 1;
    const bool nextPage = at.page + 1 == page && column == 0 && at.column == columns - 1;
    const bool flowsThere = (nextColumn || nextPage) && at.bottom + height > textBottom(g);
    if (!flowsThere) {
        for (; at.page < page; ++at.page) {
            body << "\\page\n";
            at.column = 0;
        }
        for (; at.column < column; ++at.column) body << "\\column\n";
    }
    at = FlowPosition{page, column, twips(g.marginTop)};
}

} // namespace

void writeRtf(const std::vector<Page> &pages, std::ostream &out, const RtfOptions &options) {
    Tables tables;
    // The header template names \f0; the first font of the document is the one it gets.
    tables.font(TextFont{}.family);
    PngCache pngs;
    int shapeId = 1024;
    std::ostringstream body;
    QString currentHeader;
    std::string currentFooter;
    SectionBorder currentBorder;
    int currentColumns = 1;
    FlowPosition at;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const Page &page = pages[i];
        const PageGeometry &g = page.geometry;
        const QString header = headerOf(options, i);
        const int number = static_cast<int>(i + 1);
        const std::string footer = footerSource(page, number, 0, tables);
        // The page border is a section property too: a change of it starts a section.
        const SectionBorder border = sectionBorderOf(page);
        const int columns = std::max(1, g.columns);
        if (i == 0 || header != currentHeader || footer != currentFooter || border != currentBorder ||
            columns != currentColumns) {
            if (i > 0) body << "\\sect";
            body << "\\sectd" << sectionGeometry(g) << bandPlaces(page) << sectionBorder(border, tables) << "\n";
            // A section without a header or footer of its own would show the previous section's:
            // it gets an empty one, a paragraph of one point.
            const std::string none = "\\pard\\plain\\fs2\\par";
            body << "{\\header" << (header.trimmed().isEmpty() ? none : "\\pard\\plain " + headerWithStops(header, g))
                 << "}\n";
            body << "{\\footer" << (footer.empty() ? none : footerSource(page, number, number, tables)) << "}\n";
            currentHeader = header;
            currentFooter = footer;
            currentBorder = border;
            currentColumns = columns;
            at = FlowPosition{i, 0, twips(g.marginTop)};
        }
        std::string anchored;
        for (const PictureOp &picture : page.pictures) {
            const QByteArray &png = pngs.png(picture.image);
            if (!png.isEmpty()) anchored += pictureShape(picture, png, ++shapeId);
        }
        const std::vector<FlowParagraph> paragraphs = flowParagraphs(page);
        if (paragraphs.empty()) {
            // A page without text still is a page, and holds its pictures.
            moveTo(body, at, i, 0, 1, g);
            if (!anchored.empty()) body << paragraphStart(1, 0) << "\\fs2 " << anchored << "\\par\n";
            continue;
        }
        for (FlowParagraph flow : paragraphs) {
            long spaceBefore = 0;
            if (flow.column != at.column || i != at.page || at.empty) {
                // Room above a column's first line (a heading's half line) goes into its height:
                // a word processor may drop the space before a paragraph at the top of a page,
                // and may then also start the page's other columns lower by it.
                flow.height += std::max(0L, flow.top - twips(g.marginTop));
                flow.top = std::min(flow.top, twips(g.marginTop));
                moveTo(body, at, i, flow.column, flow.height + (flow.rule ? rulePenWidth(flow.rule->penWidth) : 0), g);
            } else {
                spaceBefore = std::max(0L, flow.top - at.bottom);
            }
            if (flow.rule) body << ruleParagraph(flow, g, tables, spaceBefore);
            else body << paragraph(flow, g, tables, spaceBefore, anchored);
            anchored.clear();
            at.empty = false;
            at.bottom = std::max(at.bottom, flow.top) + flow.height + flow.spaceAfter +
                        (flow.rule ? rulePenWidth(flow.rule->penWidth) : 0);
        }
        if (!anchored.empty()) body << paragraphStart(1, 0) << "\\fs2 " << anchored << "\\par\n";
    }
    const PageGeometry first = pages.empty() ? PageGeometry{} : pages.front().geometry;
    out << "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n"
        << tables.fontTable() << "\n"
        << tables.colorTable() << "\n"
        << styleSheet() << "\n"
        << "\\paperw" << twips(first.width) << "\\paperh" << twips(first.height) << "\\margl" << twips(first.marginLeft)
        << "\\margr" << twips(first.marginRight) << "\\margt" << twips(first.marginTop) << "\\margb"
        << twips(first.marginBottom) << "\n"
        << body.str() << "}\n";
}

Expected<void> writeRtf(const std::vector<Page> &pages, const QString &path, const RtfOptions &options) {
    std::ostringstream text;
    writeRtf(pages, text, options);
    return writeOutputFile(path, text.str());
}

} // namespace qm::surface
