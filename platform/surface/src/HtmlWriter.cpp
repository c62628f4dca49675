#include <qm/surface/HtmlWriter.h>

#include <qm/AtomicFile.h>
#include <qm/surface/RtfWriter.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <unordered_map>
#include <memory>
#include <ostream>
#include <sstream>
#include <utility>

#include "OutputFile.h"
#include "PageExtras.h"
#include "ReferenceSearchIndex.h"

namespace qm::surface {

namespace {

// Finds keys whose last part (the member or type) holds what the reader typed, names that begin
// with it first; a key reads component/section/type[/member].
constexpr const char *SearchScript = R"js((function () {
  var keys = [];
  JSON.parse(document.getElementById('search-index').textContent).forEach(function (type) {
    keys.push(type[0]);
    for (var i = 1; i < type.length; ++i) keys.push(type[0] + '/' + type[i]);
  });
  var box = document.getElementById('q'), list = document.getElementById('results');
  var entries = keys.map(function (k) {
    var parts = k.split('/'), name = parts[parts.length - 1].replace(/~\d+$/, '');
    var within = parts.length > 3 ? parts[2] + ' in ' + parts[0] : parts[0];
    return {key: k, name: name, lower: name.toLowerCase(), within: within};
  });
  function show() {
    var q = box.value.trim().toLowerCase();
    list.textContent = '';
    if (!q) return;
    var starts = [], contains = [];
    for (var i = 0; i < entries.length && starts.length < 50; ++i) {
      var at = entries[i].lower.indexOf(q);
      if (at === 0) starts.push(entries[i]); else if (at > 0 && contains.length < 50) contains.push(entries[i]);
    }
    starts.concat(contains).slice(0, 50).forEach(function (e) {
      var li = document.createElement('li'), a = document.createElement('a'), k = document.createElement('span');
      a.href = '#' + encodeURI(e.key); a.textContent = e.name;
      k.className = 'k'; k.textContent = ' ' + e.within;
      li.appendChild(a); li.appendChild(k); list.appendChild(li);
    });
  }
  box.addEventListener('input', show);
  document.getElementById('search').addEventListener('submit', function (ev) {
    ev.preventDefault();
    var first = list.querySelector('a');
    if (first) location.hash = first.getAttribute('href').slice(1);
  });
})();
)js";

// A horizontal gap wider than this between runs (in twips) keeps its width as a spacer.
constexpr double GapTwips = 30.0;

std::string points(double twipsValue) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1fpt", twipsValue / TwipsPerPoint);
    return buffer;
}

// A pen width: finer than `points`, and never 0, so that a hairline stays a visible line (a browser
// draws any border that is not zero at least one device pixel wide, as the preview does).
std::string penPoints(double twipsValue) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.2fpt", std::max(twipsValue / TwipsPerPoint, 0.05));
    return buffer;
}

std::string cssColor(Rgb rgb) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", rgb & 0xFFu, (rgb >> 8) & 0xFFu, (rgb >> 16) & 0xFFu);
    return buffer;
}

// A family name inside a quoted CSS string inside an attribute: characters that would end either
// are dropped rather than escaped, as no font name needs them.
std::string cssFamily(const QString &family) {
    // Compiled once: a pattern built for every run made HTML output twenty times slower than RTF.
    static const QRegularExpression unsafe(QStringLiteral("[\"'\\\\;{}<>&]"));
    QString name = family;
    name.remove(unsafe);
    return name.toUtf8().toStdString();
}

// A family with the generic family that stands in when the reader's machine lacks it.
std::string familyWithFallback(const QString &family) {
    const QString lower = family.toLower();
    const char *generic = "sans-serif";
    if (lower.contains(QLatin1String("courier")) || lower.contains(QLatin1String("mono")) ||
        lower.contains(QLatin1String("consol")))
        generic = "monospace";
    else if (lower.contains(QLatin1String("times")) || lower.contains(QLatin1String("serif")) ||
             lower.contains(QLatin1String("georgia")) || lower.contains(QLatin1String("roman")))
        generic = lower.contains(QLatin1String("sans")) ? "sans-serif" : "serif";
    else if (lower.contains(QLatin1String("comic"))) generic = "cursive";
    return "'" + cssFamily(family) + "'," + generic;
}

std::string runStyle(const TextRun &run) {
    std::string style = "font-family:" + familyWithFallback(run.font.family) +
                        ";font-size:" + points(run.font.pointSize * TwipsPerPoint);
    if (run.font.bold) style += ";font-weight:bold";
    if (run.font.italic) style += ";font-style:italic";
    if (run.font.underline && run.font.strikethrough) style += ";text-decoration:underline line-through";
    else if (run.font.underline) style += ";text-decoration:underline";
    else if (run.font.strikethrough) style += ";text-decoration:line-through";
    return style + ";color:" + cssColor(run.color);
}

// The document's one style sheet: a class for every text style and every indent that occurs, so
// that a run carries a short class name instead of its whole style.
class StyleSheet {
public:
    // The style most of the text of pages `first` to `last` has becomes the body's: its runs need
    // no element of their own.
    void chooseBodyStyle(const std::vector<Page> &pages, std::size_t first, std::size_t last) {
        std::vector<std::size_t> counts;
        for (std::size_t p = first; p < last && p < pages.size(); ++p)
            for (const DrawOp &op : pages[p].ops)
                if (const auto *run = std::get_if<TextRun>(&op)) {
                    const std::size_t index = styleIndex(*run);
                    counts.resize(std::max(counts.size(), index + 1));
                    counts[index] += static_cast<std::size_t>(run->text.size()) + 20;
                }
        const auto most = std::max_element(counts.begin(), counts.end());
        body_ = most == counts.end() ? std::string() : styles_[static_cast<std::size_t>(most - counts.begin())].style;
    }
    // "" for a run in the body's style.
    const std::string &runClass(const TextRun &run) {
        Style &style = styles_[styleIndex(run)];
        if (!style.named) {
            style.name = style.style == body_ ? std::string() : classFor(runs_, style.style, 's');
            style.named = true;
        }
        return style.name;
    }
    // Gaps to the whole point: the index's right-aligned page numbers would otherwise need a
    // class for nearly every row. Named by their width, not by when they first occur: the gap
    // before a footer's time of day changes with its digits, and must not renumber every gap
    // after it, so that the same document gives the same file.
    const std::string &gapClass(double twips) {
        const std::string width = std::to_string(std::lround(twips / TwipsPerPoint));
        const auto found = gaps_.find("width:" + width + "pt");
        if (found != gaps_.end()) return found->second;
        return gaps_.emplace("width:" + width + "pt", "w" + width).first->second;
    }
    const std::string &indentClass(double twips) { return classFor(indents_, "margin-left:" + points(twips), 'i'); }
    const std::string &columnsClass(int count, double gap) {
        return classFor(columns_, "column-count:" + std::to_string(count) + ";column-gap:" + points(gap), 'c');
    }

    std::string css() const {
        std::string out = BaseCss;
        if (!body_.empty()) out += "body{" + body_ + "}\n";
        for (const auto &[style, name] : runs_) out += "." + name + "{" + style + "}\n";
        for (const auto &[style, name] : gaps_) out += "." + name + "{" + style + "}\n";
        for (const auto &[style, name] : indents_) out += "." + name + "{" + style + "}\n";
        // Columns only where a reader has the width for them; a phone shows one.
        out += "@media (min-width:48em){\n.cb{break-before:column}\n";
        for (const auto &[style, name] : columns_) out += "." + name + "{" + style + ";column-fill:auto}\n";
        out += "}\n";
        return out;
    }

private:
    // Each distinct font and colour once: composing a style for every run was most of the
    // writer's time, and a document has only a handful of them.
    struct Style {
        TextFont font;
        Rgb color = 0;
        std::string style;
        std::string name;
        bool named = false;
    };
    std::size_t styleIndex(const TextRun &run) {
        if (last_ < styles_.size() && styles_[last_].color == run.color && styles_[last_].font == run.font)
            return last_;
        for (std::size_t i = 0; i < styles_.size(); ++i)
            if (styles_[i].color == run.color && styles_[i].font == run.font) return last_ = i;
        styles_.push_back(Style{run.font, run.color, runStyle(run), {}, false});
        return last_ = styles_.size() - 1;
    }

    static const std::string &classFor(std::map<std::string, std::string> &table, const std::string &style,
                                       char prefix) {
        const auto found = table.find(style);
        if (found != table.end()) return found->second;
        return table.emplace(style, prefix + std::to_string(table.size())).first->second;
    }

    static constexpr const char *BaseCss =
        "body{margin:0 auto;padding:0 1em;max-width:60em}\n#search,.to-contents{font:medium sans-serif}\n"
        "p,h1,h2,h3{margin:0;font-size:inherit;font-weight:inherit;white-space:pre-wrap;overflow-wrap:anywhere}\n"
        "a{color:inherit;text-decoration:underline dotted 1px}a:hover,a:focus{text-decoration:underline}\n"
        // A place jumped to is not hidden under the search box that stays at the top.
        "[id]{scroll-margin-top:5em}\n"
        "[class^=w]{display:inline-block;min-width:1em;max-width:40%}\n"
        ".page+.page{margin-top:1em}\n"
        "#search{position:sticky;top:0;z-index:1;background:#fff;padding:.4em 0;font-family:sans-serif}\n"
        "#search input{width:100%;max-width:30em;box-sizing:border-box;font-size:1em}\n"
        "#results{list-style:none;margin:0;padding:0;max-height:60vh;overflow-y:auto}\n"
        "#results li{padding:.1em 0}#results .k{color:#666;font-size:.85em}\n"
        // The paged export's way in lists components, their sections and types a step apart.
        "ul>li.level2{margin-left:1.5em}ul>li.level3{margin-left:3em}\n"
        "@media (max-width:48em){[class^=w]{width:1em!important}body{padding:0 .4em}}\n";
    std::string body_;
    std::vector<Style> styles_;
    std::size_t last_ = 0;

    std::map<std::string, std::string> runs_;
    std::map<std::string, std::string> indents_;
    std::map<std::string, std::string> columns_;
    std::map<std::string, std::string> gaps_;
};

// What a writer needs beyond the page: the style sheet it fills and where a link's key leads.
struct WriteContext {
    StyleSheet &styles;
    std::function<std::string(const QString &key)> href; // "" when the key leads nowhere
};

// The heading element for a line that begins a component, a section or a type; "p" otherwise.
const char *lineElement(const std::vector<const NavTarget *> &targets) {
    int level = 0;
    for (const NavTarget *target : targets)
        if (target->level >= 1 && target->level <= 3 && (level == 0 || target->level > level)) level = target->level;
    static const char *const names[] = {"p", "h1", "h2", "h3"};
    return names[level];
}

void writeLine(std::ostream &out, const std::vector<TextRun> &line, double left, const Page *page,
               WriteContext &context, bool columnBreak = false) {
    std::vector<const NavTarget *> targets;
    if (page)
        for (const TextRun &run : line)
            for (std::int32_t i = run.firstTarget; run.firstTarget >= 0 && i < run.firstTarget + run.targetCount; ++i)
                if (static_cast<std::size_t>(i) < page->targets.size())
                    targets.push_back(&page->targets[static_cast<std::size_t>(i)]);
    // The line's element carries the most particular of its ids (the first class, not the
    // Classes section that begins with it); the others mark the same place.
    std::stable_sort(targets.begin(), targets.end(),
                     [](const NavTarget *x, const NavTarget *y) { return x->level > y->level; });
    const bool blankLine = std::all_of(line.begin(), line.end(), [](const TextRun &run) { return run.text.isEmpty(); });
    if (blankLine && targets.empty() && !columnBreak) {
        out << "<br>\n"; // a blank line keeps its height
        return;
    }
    const char *element = lineElement(targets);
    out << '<' << element;
    if (!targets.empty()) out << " id=\"" << htmlEscape(targets.front()->key) << '"';
    const double indent = std::max(0.0, line.front().x - left);
    std::string classes = indent > 0 ? context.styles.indentClass(indent) : std::string();
    if (columnBreak) classes += classes.empty() ? "cb" : " cb";
    // The style of the line's first text is the line's own: its runs need no element.
    std::string lineClass;
    for (const TextRun &run : line)
        if (!run.text.trimmed().isEmpty()) {
            lineClass = context.styles.runClass(run);
            break;
        }
    if (!lineClass.empty()) classes += classes.empty() ? lineClass : " " + lineClass;
    // Class names need no quotes; two of them do.
    if (!classes.empty())
        out << (classes.find(' ') == std::string::npos ? " class=" + classes : " class=\"" + classes + '"');
    out << '>';
    for (std::size_t i = 1; i < targets.size(); ++i)
        out << "<span id=\"" << htmlEscape(targets[i]->key) << "\"></span>";
    double end = line.front().x;
    // Runs of one style that follow each other without a change of link (the tokens of a
    // declaration) share one element; so do the spaces between two runs of one style. A link
    // holds the gaps of its row (an index row is one link across its cells).
    std::string openClass;
    QString openLink;
    bool openSpan = false;
    const auto closeSpan = [&] {
        if (openSpan) out << "</span>";
        openSpan = false;
    };
    const auto closeLink = [&] {
        closeSpan();
        if (!openLink.isEmpty()) out << "</a>";
        openLink.clear();
    };
    // Each run's link when it leads somewhere, and the href that says where.
    std::vector<std::string> hrefs(line.size());
    for (std::size_t i = 0; i < line.size(); ++i)
        if (!line[i].link.isEmpty() && context.href) hrefs[i] = context.href(line[i].link);
    const auto linkOf = [&](std::size_t i) { return hrefs[i].empty() ? QString() : line[i].link; };
    for (std::size_t i = 0; i < line.size(); ++i) {
        const TextRun &run = line[i];
        const QString link = linkOf(i);
        std::string cls = context.styles.runClass(run);
        if (cls == lineClass) cls.clear();
        const bool blank = run.text.trimmed().isEmpty() && !run.text.isEmpty();
        const auto classOf = [&](const TextRun &next) {
            std::string c = context.styles.runClass(next);
            return c == lineClass ? std::string() : c;
        };
        if (blank && i + 1 < line.size() && link == openLink && classOf(line[i + 1]) == openClass &&
            linkOf(i + 1) == link && line[i + 1].x - (run.x + run.width) <= GapTwips)
            cls = openClass;
        if (link != openLink) {
            closeLink();
            if (!link.isEmpty()) out << "<a href=\"" << hrefs[i] << "\">";
            openLink = link;
        }
        if (i > 0 && run.x - end > GapTwips) {
            closeSpan();
            out << "<span class=" << context.styles.gapClass(run.x - end) << "></span>";
        }
        if (!openSpan || cls != openClass) {
            closeSpan();
            if (!cls.empty()) {
                out << "<span class=" << cls << '>';
                openSpan = true;
            }
            openClass = cls;
        }
        out << htmlEscape(run.text);
        end = std::max(end, run.x + run.width);
    }
    closeLink();
    if (blankLine) out << "&nbsp;";
    out << "</" << element << ">\n";
}

void writeBand(std::ostream &out, const PageBand &band, const char *kind, double left, WriteContext &context) {
    if (band.runs.empty()) return;
    Page holder;
    for (const TextRun &run : band.runs) holder.ops.emplace_back(run);
    out << "<div class=\"" << kind << "\">\n";
    for (const auto &line : textLines(holder)) writeLine(out, line, left, nullptr, context);
    out << "</div>\n";
}

// A horizontal rule at its place between the lines, from the line's left end and as long.
void writeRule(std::ostream &out, const HorizontalRule &rule, double left, bool columnBreak) {
    out << "<hr";
    if (columnBreak) out << " class=\"cb\"";
    out << " style=\"margin:0 0 0 " << points(std::max(0.0, rule.left - left))
        << ";width:" << points(rule.right - rule.left)
        << ";max-width:100%;height:0;border:0;border-top:" << penPoints(rule.penWidth) << " solid "
        << cssColor(rule.color) << "\">\n";
}

// The page container's style: the page border on the sides its kind draws, at the surface's gap
// from the text; and, when the page holds pictures, a positioning context for them that keeps
// them above the page's background but beneath its text, and is tall enough to hold them. The
// lines between columns of kinds 5-7 are not drawn.
std::string pageStyle(const Page &page) {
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
void writePicture(std::ostream &out, const PictureOp &picture, const Page &page, PngCache &pngs) {
    const QByteArray &png = pngs.png(picture.image);
    if (png.isEmpty()) return;
    const PageGeometry &g = page.geometry;
    const BorderSides sides = borderSides(page.border);
    const double left = picture.left - g.marginLeft + (sides.left ? borderGap() : 0);
    const double top = picture.top - g.marginTop + (sides.top ? borderGap() : 0);
    out << "<img alt=\"\" src=\"data:image/png;base64," << png.toBase64().toStdString()
        << "\" style=\"position:absolute;z-index:-1;left:" << points(left) << ";top:" << points(top)
        << ";width:" << points(picture.right - picture.left) << ";height:" << points(picture.bottom - picture.top)
        << "\">\n";
}

void writePageBody(std::ostream &out, const Page &page, PngCache &pngs, WriteContext &context) {
    const double left = page.geometry.marginLeft;
    const std::string style = pageStyle(page);
    out << "<div class=\"page\"";
    if (!style.empty()) out << " style=\"" << style << "\"";
    out << ">\n";
    for (const PictureOp &picture : page.pictures) writePicture(out, picture, page, pngs);
    writeBand(out, page.header, "header", left, context);
    // Rules go between the lines of text at their height: before the first line whose baseline
    // lies below them. A page of several columns is a multi-column block whose every column
    // begins with a column break, so that its text breaks where the page's did.
    const PageGeometry &g = page.geometry;
    const int columns = std::max(1, g.columns);
    if (columns > 1) out << "<div class=\"" << context.styles.columnsClass(columns, g.columnSpacing) << "\">\n";
    const std::vector<HorizontalRule> rules = horizontalRules(page);
    auto rule = rules.begin();
    int column = 0;
    // Whether the next element begins a later column.
    const auto columnStart = [&](int wanted) {
        if (wanted <= column) return false;
        column = wanted;
        return true;
    };
    for (const auto &line : textLines(page)) {
        const int lineColumn = columnAt(g, line.front().x);
        for (; rule != rules.end() &&
               (rule->column < lineColumn || (rule->column == lineColumn && rule->y < line.front().baseline));
             ++rule)
            writeRule(out, *rule, columnLeftEdge(g, rule->column), columnStart(rule->column));
        writeLine(out, line, columnLeftEdge(g, lineColumn), &page, context, columnStart(lineColumn));
    }
    for (; rule != rules.end(); ++rule)
        writeRule(out, *rule, columnLeftEdge(g, rule->column), columnStart(rule->column));
    if (columns > 1) out << "</div>\n";
    writeBand(out, page.footer, "footer", left, context);
    out << "</div>\n";
}

void writeHead(std::ostream &out, const QString &title, const StyleSheet &styles) {
    out << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>"
        << htmlEscape(title) << "</title>\n<style>\n"
        << styles.css() << "</style>\n</head>\n<body>\n";
}

// The page (from 1) each target key lands on.
std::unordered_map<QString, int> targetPages(const std::vector<Page> &pages) {
    std::unordered_map<QString, int> found;
    for (std::size_t p = 0; p < pages.size(); ++p)
        for (const NavTarget &target : pages[p].targets) found.emplace(target.key, static_cast<int>(p) + 1);
    return found;
}

// A key as a URL fragment: the characters a fragment may not hold percent-encoded.
std::string fragment(const QString &key) {
    return htmlEscape(QString::fromLatin1(QUrl::toPercentEncoding(key, "/~.-_")));
}

// The search box: it finds types and members among the keys of the document's targets, embedded
// in the page, as the reader types, and Enter jumps to the first found.
// A JSON string inside a script element: quotes, backslashes and "<" escaped.
void writeJsonString(std::ostream &out, const QString &text) {
    std::string quoted;
    reference::appendJsonString(quoted, text);
    out << quoted;
}

void writeSearch(std::ostream &out, const std::vector<Page> &pages) {
    out << "<form id=\"search\" role=\"search\"><label for=\"q\">Find a type or member: </label>"
           "<input id=\"q\" type=\"search\" autocomplete=\"off\" placeholder=\"name\">"
           "<ul id=\"results\"></ul></form>\n<script type=\"application/json\" id=\"search-index\">[";
    // Each type's key followed by its members' last key parts: a member's key is its type's
    // key, "/" and that part.
    bool firstType = true;
    bool inType = false;
    QString typeKey;
    for (const Page &page : pages)
        for (const NavTarget &target : page.targets) {
            if (target.level == 3) {
                if (inType) out << ']';
                out << (firstType ? "[" : ",[");
                firstType = false;
                inType = true;
                typeKey = target.key;
                writeJsonString(out, target.key);
            } else if (target.level == 0 && inType && target.key.startsWith(typeKey + u'/')) {
                out << ',';
                writeJsonString(out, target.key.mid(typeKey.size() + 1));
            }
        }
    if (inType) out << ']';
    out << "]</script>\n<script>\n" << SearchScript << "</script>\n";
}

std::string linkAttribute(const QString &exportFile, int target, int pageCount) {
    if (target < 1 || target > pageCount) return {};
    const QString name = QFileInfo(pagedHtmlFileName(exportFile, target)).fileName();
    return " href=\"" + htmlEscape(QString::fromLatin1(QUrl::toPercentEncoding(name))) + "\"";
}


} // namespace

QString defaultHtmlNavigation(HtmlNavigation position) {
    // Arrows as text every browser shows (the guillemets of Latin-1), in valid HTML5.
    const QString link = QStringLiteral("<a title=\"%1\"%s style=\"color:#99CCFF\">%2</a>");
    const QString bar =
        QStringLiteral("<p style=\"background-color:#000099;color:#99CCFF;font-family:Tahoma,sans-serif;"
                       "font-size:small;font-weight:bold\"> ") +
        link.arg(QStringLiteral("First page"), QStringLiteral("\u00ab\u00ab")) + u' ' +
        link.arg(QStringLiteral("Previous page"), QStringLiteral("\u00ab")) +
        QStringLiteral(" |&nbsp;&nbsp;&nbsp;&nbsp;Page %d of %d&nbsp;&nbsp;&nbsp;&nbsp;| ") +
        link.arg(QStringLiteral("Next page"), QStringLiteral("\u00bb")) + u' ' +
        link.arg(QStringLiteral("Last page"), QStringLiteral("\u00bb\u00bb")) + QStringLiteral(" </p>");
    return position == HtmlNavigation::Top ? bar : QStringLiteral("<br><br>") + bar;
}

QString pagedHtmlFileName(const QString &exportFile, int pageNumber) {
    const qsizetype slash = std::max(exportFile.lastIndexOf(u'/'), exportFile.lastIndexOf(u'\\'));
    const qsizetype dot = exportFile.lastIndexOf(u'.');
    const qsizetype at = dot > slash ? dot : exportFile.size();
    QString name = exportFile;
    return name.insert(at, QString::number(pageNumber));
}

bool isPagedHtmlPageName(const QString &exportFile, const QString &fileName) {
    const QString numbered = QFileInfo(pagedHtmlFileName(exportFile, 0)).fileName();
    const qsizetype zero = numbered.lastIndexOf(u'0');
    const QString prefix = numbered.left(zero), suffix = numbered.mid(zero + 1);
    if (fileName.size() <= prefix.size() + suffix.size() || !fileName.startsWith(prefix) || !fileName.endsWith(suffix))
        return false;
    const QString digits = fileName.mid(prefix.size(), fileName.size() - prefix.size() - suffix.size());
    return digits.front() != u'0' &&
           std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QString fillHtmlNavigation(const QString &bar, const QString &exportFile, int pageNumber, int pageCount) {
    const int targets[] = {1, pageNumber - 1, pageNumber + 1, pageCount};
    const int numbers[] = {pageNumber, pageCount};
    // The first and last links exist only when the page is not already that page.
    const bool present[] = {pageNumber > 1, pageNumber > 1, pageNumber < pageCount, pageNumber < pageCount};
    QString out;
    std::size_t link = 0;
    std::size_t count = 0;
    for (qsizetype i = 0; i < bar.size(); ++i) {
        if (bar[i] == u'%' && i + 1 < bar.size()) {
            if (bar[i + 1] == u's' && link < 4) {
                if (present[link]) out += QString::fromStdString(linkAttribute(exportFile, targets[link], pageCount));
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

std::string htmlEscape(const QString &text) {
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

void writeHtml(const std::vector<Page> &pages, std::ostream &out, const HtmlOptions &options) {
    // The body first: the style sheet in the head holds the classes the body uses.
    std::unordered_map<QString, int> places = targetPages(pages);
    StyleSheet styles;
    styles.chooseBodyStyle(pages, 0, pages.size());
    WriteContext context{
        styles, [&places](const QString &key) { return places.count(key) ? "#" + fragment(key) : std::string(); }};
    std::ostringstream body;
    if (!places.empty()) writeSearch(body, pages);
    PngCache pngs;
    for (const Page &page : pages) writePageBody(body, page, pngs, context);
    writeHead(out, options.title, styles);
    out << body.str() << "</body>\n</html>\n";
}

namespace {

std::string pageHref(const QString &exportFile, int page, const QString &key) {
    const QString name = QFileInfo(pagedHtmlFileName(exportFile, page)).fileName();
    return htmlEscape(QString::fromLatin1(QUrl::toPercentEncoding(name))) + (key.isEmpty() ? "" : "#" + fragment(key));
}

void writePagedPage(const std::vector<Page> &pages, std::size_t index, const QString &exportFile, std::ostream &out,
                    const HtmlOptions &options, const std::unordered_map<QString, int> &places) {
    const int number = static_cast<int>(index) + 1;
    const int count = static_cast<int>(pages.size());
    StyleSheet styles;
    styles.chooseBodyStyle(pages, index, index + 1);
    // A link on the same page stays a fragment, so that the browser only scrolls.
    WriteContext context{styles, [&](const QString &key) {
                             const auto found = places.find(key);
                             if (found == places.end()) return std::string();
                             return found->second == number ? "#" + fragment(key)
                                                            : pageHref(exportFile, found->second, key);
                         }};
    std::ostringstream body;
    if (!options.navigationTop.isEmpty())
        body << fillHtmlNavigation(options.navigationTop, exportFile, number, count).toUtf8().toStdString() << "\n";
    if (const auto contents = places.find(QStringLiteral("contents")); contents != places.end())
        body << "<p class=\"to-contents\"><a href=\"" << context.href(contents->first)
             << "\">Table of Contents</a></p>\n";
    PngCache pngs;
    if (index < pages.size()) writePageBody(body, pages[index], pngs, context);
    if (!options.navigationBottom.isEmpty())
        body << fillHtmlNavigation(options.navigationBottom, exportFile, number, count).toUtf8().toStdString() << "\n";
    writeHead(out, options.title, styles);
    out << body.str() << "</body>\n</html>\n";
}

// The file the user named: the way in to the page files, with the document's components,
// sections and types as links to their pages.
std::string pagedIndex(const std::vector<Page> &pages, const QString &exportFile, const HtmlOptions &options) {
    std::ostringstream body;
    body << "<h1>" << htmlEscape(options.title) << "</h1>\n<p><a href=\"" << pageHref(exportFile, 1, {})
         << "\">Page 1</a> of " << pages.size() << "</p>\n<ul>\n";
    for (std::size_t p = 0; p < pages.size(); ++p)
        for (const NavTarget &target : pages[p].targets) {
            if (target.level < 1 || target.level > 3) continue;
            body << "<li class=\"level" << target.level << "\"><a href=\""
                 << pageHref(exportFile, static_cast<int>(p) + 1, target.key) << "\">" << htmlEscape(target.title)
                 << "</a></li>\n";
        }
    body << "</ul>\n";
    std::ostringstream out;
    StyleSheet styles;
    writeHead(out, options.title, styles);
    out << body.str() << "</body>\n</html>\n";
    return out.str();
}

} // namespace

void writeHtmlPage(const std::vector<Page> &pages, std::size_t index, const QString &exportFile, std::ostream &out,
                   const HtmlOptions &options) {
    writePagedPage(pages, index, exportFile, out, options, targetPages(pages));
}

Expected<void> writeHtml(const std::vector<Page> &pages, const QString &exportFile, const HtmlOptions &options) {
    if (!options.paged) {
        std::ostringstream text;
        writeHtml(pages, text, options);
        return writeOutputFile(exportFile, text.str());
    }
    // Every page (and the index page the name given leads to) is written to its temporary
    // before the first replaces its file, so that a full disk leaves the earlier export whole.
    const std::unordered_map<QString, int> places = targetPages(pages);
    // What a run that died left of its pages goes first, whichever pages it had reached.
    const QFileInfo first(exportFile);
    removeStaleTemporaries(first.absolutePath().toStdString(), [&](std::string_view name) {
        const QString file = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
        return file == first.fileName() || isPagedHtmlPageName(exportFile, file);
    });
    std::vector<std::unique_ptr<AtomicFile>> files;
    const auto failure = [](const AtomicFile &file, std::size_t index) {
        return Error{"page " + std::to_string(index + 1) + " (" + file.target().filename().string() +
                     "): " + file.error()};
    };
    const auto prepare = [&](const QString &name, const std::string &text, std::size_t index) -> Expected<void> {
        auto &file = *files.emplace_back(std::make_unique<AtomicFile>(name.toStdString()));
        if (file.open() && file.write(text) && file.sync()) return {};
        return failure(file, index);
    };
    for (std::size_t i = 0; i < pages.size(); ++i) {
        std::ostringstream text;
        writePagedPage(pages, i, exportFile, text, options, places);
        if (auto prepared = prepare(pagedHtmlFileName(exportFile, static_cast<int>(i) + 1), text.str(), i); !prepared)
            return prepared;
    }
    if (auto prepared = prepare(exportFile, pagedIndex(pages, exportFile, options), pages.size()); !prepared)
        return prepared;
    // The pages, then the page the name given leads to, as one change: never half old and half
    // new, whatever stops the program or writes the same export meanwhile.
    std::vector<AtomicFile *> set;
    for (const auto &file : files) set.push_back(file.get());
    std::size_t failedAt = 0;
    if (!AtomicFile::commitAll(set, &failedAt)) return failure(*files[failedAt], failedAt);
    return {};
}

} // namespace qm::surface
