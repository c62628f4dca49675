#include <qm/surface/HtmlWriter.h>

#include <qm/AtomicFile.h>
#include <qm/surface/RtfWriter.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <ostream>
#include <sstream>
#include <utility>

#include "OutputFile.h"
#include "PageExtras.h"

namespace qm::surface {

namespace {

// A horizontal gap wider than this between runs (in twips) keeps its width as a spacer.
constexpr double GapTwips = 30.0;

std::string points(double twipsValue)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1fpt", twipsValue / TwipsPerPoint);
    return buffer;
}

// A pen width: finer than `points`, and never 0, so that a hairline stays a visible line (a browser
// draws any border that is not zero at least one device pixel wide, as the preview does).
std::string penPoints(double twipsValue)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2fpt", std::max(twipsValue / TwipsPerPoint, 0.05));
    return buffer;
}

std::string cssColor(Rgb rgb)
{
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", rgb & 0xFFu, (rgb >> 8) & 0xFFu,
                  (rgb >> 16) & 0xFFu);
    return buffer;
}

// A family name inside a quoted CSS string inside an attribute: characters that would end either
// are dropped rather than escaped, as no font name needs them.
std::string cssFamily(const QString &family)
{
    // Compiled once: a pattern built for every run made HTML output twenty times slower than RTF.
    static const QRegularExpression unsafe(QStringLiteral("[\"'\\\\;{}<>&]"));
    QString name = family;
    name.remove(unsafe);
    return name.toUtf8().toStdString();
}

std::string runStyle(const TextRun &run)
{
    std::string style = "font-family:'" + cssFamily(run.font.family) + "';font-size:" +
                        points(run.font.pointSize * TwipsPerPoint);
    if (run.font.bold) style += ";font-weight:bold";
    if (run.font.italic) style += ";font-style:italic";
    if (run.font.underline && run.font.strikethrough)
        style += ";text-decoration:underline line-through";
    else if (run.font.underline)
        style += ";text-decoration:underline";
    else if (run.font.strikethrough)
        style += ";text-decoration:line-through";
    return style + ";color:" + cssColor(run.color);
}

void writeLine(std::ostream &out, const std::vector<TextRun> &line, double left, const char *extraStyle = "")
{
    out << "<p style=\"margin:0 0 0 " << points(std::max(0.0, line.front().x - left))
        << ";white-space:pre" << extraStyle << "\">";
    double end = line.front().x;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const TextRun &run = line[i];
        if (i > 0 && run.x - end > GapTwips)
            out << "<span style=\"display:inline-block;width:" << points(run.x - end)
                << "\"></span>";
        out << "<span style=\"" << runStyle(run) << "\">" << htmlEscape(run.text) << "</span>";
        end = std::max(end, run.x + run.width);
    }
    // A blank line keeps its height.
    if (std::all_of(line.begin(), line.end(), [](const TextRun &run) { return run.text.isEmpty(); }))
        out << "&nbsp;";
    out << "</p>\n";
}

void writeBand(std::ostream &out, const PageBand &band, const char *kind, double left)
{
    if (band.runs.empty()) return;
    Page holder;
    for (const TextRun &run : band.runs) holder.ops.emplace_back(run);
    out << "<div class=\"" << kind << "\">\n";
    for (const auto &line : textLines(holder)) writeLine(out, line, left);
    out << "</div>\n";
}

// A horizontal rule at its place between the lines, from the line's left end and as long.
void writeRule(std::ostream &out, const HorizontalRule &rule, double left, const char *extraStyle = "")
{
    out << "<hr style=\"" << (*extraStyle ? extraStyle + 1 : "") << (*extraStyle ? ";" : "")
        << "margin:0 0 0 " << points(std::max(0.0, rule.left - left))
        << ";width:" << points(rule.right - rule.left) << ";height:0;border:0;border-top:"
        << penPoints(rule.penWidth) << " solid " << cssColor(rule.color) << "\">\n";
}

// The page container's style: the page border on the sides its kind draws, at the surface's gap
// from the text; and, when the page holds pictures, a positioning context for them that keeps
// them above the page's background but beneath its text, and is tall enough to hold them. The
// lines between columns of kinds 5-7 are not drawn.
std::string pageStyle(const Page &page)
{
    std::string style;
    const BorderSides sides = borderSides(page.border);
    if (sides.any()) {
        const BorderPen pen = borderPen(page);
        const std::string line = penPoints(pen.width) + " solid " + cssColor(pen.color);
        const std::string gap = points(borderGap());
        const std::pair<bool, const char *> edges[] = {
            {sides.top, "top"}, {sides.right, "right"}, {sides.bottom, "bottom"}, {sides.left, "left"}};
        for (const auto &[drawn, edge] : edges)
            if (drawn) style += std::string("border-") + edge + ":" + line + ";padding-" + edge + ":" + gap + ";";
    }
    if (!page.pictures.empty()) {
        double bottom = 0;
        for (const PictureOp &picture : page.pictures)
            bottom = std::max(bottom, picture.bottom - page.geometry.marginTop);
        style += "position:relative;z-index:0;min-height:" + points(bottom) + ";";
    }
    if (!style.empty()) style.pop_back();
    return style;
}

// A picture where the preview draws it, relative to the text area's top left corner (inside the
// border's padding, which a positioned child's offsets do not include), beneath the text (a
// watermark); data: URL of its PNG. A picture with no image data writes nothing.
void writePicture(std::ostream &out, const PictureOp &picture, const Page &page, PngCache &pngs)
{
    const QByteArray &png = pngs.png(picture.image);
    if (png.isEmpty()) return;
    const PageGeometry &g = page.geometry;
    const BorderSides sides = borderSides(page.border);
    const double left = picture.left - g.marginLeft + (sides.left ? borderGap() : 0);
    const double top = picture.top - g.marginTop + (sides.top ? borderGap() : 0);
    out << "<img alt=\"\" src=\"data:image/png;base64," << png.toBase64().toStdString()
        << "\" style=\"position:absolute;z-index:-1;left:" << points(left) << ";top:" << points(top)
        << ";width:" << points(picture.right - picture.left)
        << ";height:" << points(picture.bottom - picture.top) << "\">\n";
}

void writePageBody(std::ostream &out, const Page &page, PngCache &pngs)
{
    const double left = page.geometry.marginLeft;
    const std::string style = pageStyle(page);
    out << "<div class=\"page\"";
    if (!style.empty()) out << " style=\"" << style << "\"";
    out << ">\n";
    for (const PictureOp &picture : page.pictures) writePicture(out, picture, page, pngs);
    writeBand(out, page.header, "header", left);
    // Rules go between the lines of text at their height: before the first line whose baseline
    // lies below them. A page of several columns is a multi-column block whose every column
    // begins with a column break, so that its text breaks where the page's did.
    const PageGeometry &g = page.geometry;
    const int columns = std::max(1, g.columns);
    if (columns > 1)
        out << "<div style=\"column-count:" << columns << ";column-gap:" << points(g.columnSpacing)
            << ";column-fill:auto\">\n";
    const std::vector<HorizontalRule> rules = horizontalRules(page);
    auto rule = rules.begin();
    int column = 0;
    // The style that starts the next element in a later column, if it does.
    const auto columnStart = [&](int wanted) -> const char * {
        if (wanted <= column) return "";
        column = wanted;
        return ";break-before:column";
    };
    for (const auto &line : textLines(page)) {
        const int lineColumn = columnAt(g, line.front().x);
        for (; rule != rules.end() &&
               (rule->column < lineColumn || (rule->column == lineColumn && rule->y < line.front().baseline));
             ++rule)
            writeRule(out, *rule, columnLeftEdge(g, rule->column), columnStart(rule->column));
        writeLine(out, line, columnLeftEdge(g, lineColumn), columnStart(lineColumn));
    }
    for (; rule != rules.end(); ++rule)
        writeRule(out, *rule, columnLeftEdge(g, rule->column), columnStart(rule->column));
    if (columns > 1) out << "</div>\n";
    writeBand(out, page.footer, "footer", left);
    out << "</div>\n";
}

void writeHead(std::ostream &out, const QString &title)
{
    out << "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>"
        << htmlEscape(title) << "</title>\n</head>\n<body>\n";
}

std::string linkAttribute(const QString &exportFile, int target, int pageCount)
{
    if (target < 1 || target > pageCount) return {};
    const QString name = QFileInfo(pagedHtmlFileName(exportFile, target)).fileName();
    return " href=\"" + htmlEscape(QString::fromLatin1(QUrl::toPercentEncoding(name))) + "\"";
}


} // namespace

QString defaultHtmlNavigation(HtmlNavigation position)
{
    const QString bar =
        QStringLiteral("<p style=\"background-color:#000099\";>") +
        QStringLiteral("<font face=Wingdings size=2 color=#99CCFF><b> <a%s "
                       "style=\"color:#99CCFF\">\u00e7\u00e7</a> <a%s "
                       "style=\"color:#99CCFF\">\u00e7</a> </b></font>") +
        QStringLiteral("<font face=Tahoma size=2 color=#99CCFF>|<b>&nbsp;&nbsp;&nbsp;&nbsp;Page "
                       "%d of %d&nbsp;&nbsp;&nbsp;&nbsp;</b>|</font>") +
        QStringLiteral("<font face=Wingdings size=2 color=#99CCFF><b> <a%s "
                       "style=\"color:#99CCFF\">\u00e8</a> <a%s "
                       "style=\"color:#99CCFF\">\u00e8\u00e8</a> </b></font>") +
        QStringLiteral("</p>");
    return position == HtmlNavigation::Top ? bar : QStringLiteral("<br><br>") + bar;
}

QString pagedHtmlFileName(const QString &exportFile, int pageNumber)
{
    const qsizetype slash =
        std::max(exportFile.lastIndexOf(u'/'), exportFile.lastIndexOf(u'\\'));
    const qsizetype dot = exportFile.lastIndexOf(u'.');
    const qsizetype at = dot > slash ? dot : exportFile.size();
    QString name = exportFile;
    return name.insert(at, QString::number(pageNumber));
}

QString fillHtmlNavigation(const QString &bar, const QString &exportFile, int pageNumber,
                           int pageCount)
{
    const int targets[] = {1, pageNumber - 1, pageNumber + 1, pageCount};
    const int numbers[] = {pageNumber, pageCount};
    // The first and last links exist only when the page is not already that page.
    const bool present[] = {pageNumber > 1, pageNumber > 1, pageNumber < pageCount,
                            pageNumber < pageCount};
    QString out;
    std::size_t link = 0;
    std::size_t count = 0;
    for (qsizetype i = 0; i < bar.size(); ++i) {
        if (bar[i] == u'%' && i + 1 < bar.size()) {
            if (bar[i + 1] == u's' && link < 4) {
                if (present[link])
                    out += QString::fromStdString(
                        linkAttribute(exportFile, targets[link], pageCount));
                ++link;
                ++i;
                continue;
            }
            if (bar[i + 1] == u'd' && count < 2) {
                out += QString::number(numbers[count++]);
                ++i;
                continue;
            }
        }
        out += bar[i];
    }
    return out;
}

std::string htmlEscape(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'&': out += QLatin1String("&amp;"); break;
        case u'<': out += QLatin1String("&lt;"); break;
        case u'>': out += QLatin1String("&gt;"); break;
        case u'"': out += QLatin1String("&quot;"); break;
        case u'\'': out += QLatin1String("&#39;"); break;
        case u'\t': out += c; break;
        case u'\n':
        case u'\r': out += u' '; break;
        default:
            if (c.unicode() < 0x20 || c.unicode() == 0x7F) break; // not allowed in HTML text
            out += c;
        }
    }
    return out.toUtf8().toStdString();
}

void writeHtml(const std::vector<Page> &pages, std::ostream &out, const HtmlOptions &options)
{
    writeHead(out, options.title);
    PngCache pngs;
    for (const Page &page : pages) writePageBody(out, page, pngs);
    out << "</body>\n</html>\n";
}

void writeHtmlPage(const std::vector<Page> &pages, std::size_t index, const QString &exportFile,
                   std::ostream &out, const HtmlOptions &options)
{
    const int number = static_cast<int>(index) + 1;
    const int count = static_cast<int>(pages.size());
    writeHead(out, options.title);
    if (!options.navigationTop.isEmpty())
        out << fillHtmlNavigation(options.navigationTop, exportFile, number, count)
                   .toUtf8()
                   .toStdString()
            << "\n";
    PngCache pngs;
    if (index < pages.size()) writePageBody(out, pages[index], pngs);
    if (!options.navigationBottom.isEmpty())
        out << fillHtmlNavigation(options.navigationBottom, exportFile, number, count)
                   .toUtf8()
                   .toStdString()
            << "\n";
    out << "</body>\n</html>\n";
}

bool writeHtml(const std::vector<Page> &pages, const QString &exportFile,
               const HtmlOptions &options, QString *error)
{
    if (!options.paged) {
        std::ostringstream text;
        writeHtml(pages, text, options);
        return writeOutputFile(exportFile, text.str(), error);
    }
    // Every page is written to its temporary before the first replaces its file, so that a
    // full disk leaves the earlier export whole rather than half old and half new.
    std::vector<std::unique_ptr<AtomicFile>> files;
    const auto failed = [&](const AtomicFile &file, std::size_t index) {
        if (error)
            *error = QStringLiteral("page %1 (%2): %3")
                         .arg(index + 1)
                         .arg(QString::fromStdString(file.target().filename().string()),
                              QString::fromStdString(file.error()));
        return false;
    };
    for (std::size_t i = 0; i < pages.size(); ++i) {
        std::ostringstream text;
        writeHtmlPage(pages, i, exportFile, text, options);
        auto &file = *files.emplace_back(std::make_unique<AtomicFile>(
            pagedHtmlFileName(exportFile, static_cast<int>(i) + 1).toStdString()));
        if (!file.open() || !file.write(text.str()) || !file.sync()) return failed(file, i);
    }
    for (std::size_t i = 0; i < files.size(); ++i)
        if (!files[i]->commit()) return failed(*files[i], i);
    return true;
}

} // namespace qm::surface
