// The HTML exports read back by a tolerant tag scanner (the navigation bars are not XML, so an XML
// reader would refuse them): tags with their attributes, text with its entities decoded.

#include <qm/surface/HtmlWriter.h>
#include "SurfaceTestSupport.h"

#include "RowName.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>

namespace qm::surface {
namespace {

using testing::font;
using testing::pageOf;
using testing::run;

struct Token {
    bool isTag = false;
    bool closing = false;
    QString name;                   // tags, lower case
    std::map<QString, QString> attributes;
    QString text;                   // text, entities decoded
    QString raw;
};

QString decodeEntities(const QString &raw)
{
    static const std::map<QString, QString> named = {
        {QStringLiteral("amp"), QStringLiteral("&")},  {QStringLiteral("lt"), QStringLiteral("<")},
        {QStringLiteral("gt"), QStringLiteral(">")},   {QStringLiteral("quot"), QStringLiteral("\"")},
        {QStringLiteral("apos"), QStringLiteral("'")}, {QStringLiteral("nbsp"), QStringLiteral("\u00a0")}};
    QString out;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const qsizetype end = raw[i] == u'&' ? raw.indexOf(u';', i) : -1;
        if (end < 0) {
            out += raw[i];
            continue;
        }
        const QString entity = raw.mid(i + 1, end - i - 1);
        if (entity.startsWith(QLatin1String("#x")))
            out += QChar(entity.mid(2).toInt(nullptr, 16));
        else if (entity.startsWith(u'#'))
            out += QChar(entity.mid(1).toInt());
        else if (named.count(entity))
            out += named.at(entity);
        else
            out += QLatin1Char('&') + entity + QLatin1Char(';');
        i = end;
    }
    return out;
}

std::vector<Token> scan(const QString &html)
{
    std::vector<Token> tokens;
    qsizetype i = 0;
    while (i < html.size()) {
        if (html[i] != u'<') {
            const qsizetype next = html.indexOf(u'<', i);
            const qsizetype end = next < 0 ? html.size() : next;
            Token t;
            t.raw = html.mid(i, end - i);
            t.text = decodeEntities(t.raw);
            tokens.push_back(t);
            i = end;
            continue;
        }
        qsizetype j = i + 1;
        Token t;
        t.isTag = true;
        if (j < html.size() && html[j] == u'/') {
            t.closing = true;
            ++j;
        }
        while (j < html.size() && (html[j].isLetterOrNumber() || html[j] == u'!')) t.name += html[j++].toLower();
        // Attributes: name, or name=value with the value quoted or bare.
        while (j < html.size() && html[j] != u'>') {
            if (html[j].isSpace() || html[j] == u'/' || html[j] == u';') {
                ++j;
                continue;
            }
            QString attr;
            while (j < html.size() && !html[j].isSpace() && html[j] != u'=' && html[j] != u'>') attr += html[j++];
            QString value;
            if (j < html.size() && html[j] == u'=') {
                ++j;
                if (j < html.size() && (html[j] == u'"' || html[j] == u'\'')) {
                    const QChar quote = html[j++];
                    const qsizetype close = html.indexOf(quote, j);
                    value = html.mid(j, close - j);
                    j = close + 1;
                } else {
                    while (j < html.size() && !html[j].isSpace() && html[j] != u'>') value += html[j++];
                }
            }
            t.attributes[attr.toLower()] = decodeEntities(value);
        }
        t.raw = html.mid(i, j + 1 - i);
        tokens.push_back(t);
        i = j + 1;
    }
    return tokens;
}

std::map<QString, QString> styleOf(const Token &tag)
{
    std::map<QString, QString> style;
    const auto found = tag.attributes.find(QStringLiteral("style"));
    if (found == tag.attributes.end()) return style;
    for (const QString &part : found->second.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype colon = part.indexOf(u':');
        if (colon > 0) style[part.left(colon).trimmed()] = part.mid(colon + 1).trimmed();
    }
    return style;
}

struct ReadSpan {
    QString text;
    std::map<QString, QString> style;
};

struct ReadParagraph {
    std::vector<ReadSpan> spans;
    QString text() const
    {
        QString all;
        for (const ReadSpan &s : spans) all += s.text;
        return all;
    }
};

// Paragraphs inside each <div class=...> of the given class, by div.
std::vector<std::vector<ReadParagraph>> paragraphsIn(const std::vector<Token> &tokens, const QString &divClass)
{
    std::vector<std::vector<ReadParagraph>> divs;
    std::vector<QString> openDivs;
    std::vector<std::map<QString, QString>> spans;
    bool inParagraph = false;
    for (const Token &t : tokens) {
        if (t.isTag && t.name == QLatin1String("div")) {
            if (t.closing) {
                if (!openDivs.empty()) openDivs.pop_back();
            } else {
                const auto cls = t.attributes.find(QStringLiteral("class"));
                openDivs.push_back(cls == t.attributes.end() ? QString() : cls->second);
                if (openDivs.back() == divClass) divs.emplace_back();
            }
        } else if (t.isTag && t.name == QLatin1String("p")) {
            inParagraph = !t.closing;
            if (inParagraph && !openDivs.empty() && openDivs.back() == divClass) divs.back().emplace_back();
        } else if (t.isTag && t.name == QLatin1String("span")) {
            if (t.closing) {
                if (!spans.empty()) spans.pop_back();
            } else {
                spans.push_back(styleOf(t));
            }
        } else if (!t.isTag && inParagraph && !openDivs.empty() && openDivs.back() == divClass && !spans.empty()) {
            divs.back().back().spans.push_back({t.text, spans.back()});
        }
    }
    return divs;
}



QString html(const std::vector<Page> &pages, const HtmlOptions &options = {})
{
    std::ostringstream out;
    writeHtml(pages, out, options);
    return QString::fromStdString(out.str());
}

QString readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

// --- Escaping --------------------------------------------------------------------------------

struct EscapeRow {
    std::string name;
    QString input;
    QString readBack;
};

void PrintTo(const EscapeRow &row, std::ostream *out) { *out << row.name; }

class HtmlEscaping : public ::testing::TestWithParam<EscapeRow> {};

TEST_P(HtmlEscaping, TextReadsBackUnchangedAndNeverAsMarkup)
{
    const EscapeRow &row = GetParam();
    const std::string bytes = [&] {
        std::ostringstream out;
        writeHtml({pageOf({run(1440, 1700, row.input)})}, out);
        return out.str();
    }();
    const QString decoded = QString::fromUtf8(bytes);
    ASSERT_EQ(decoded.toUtf8().toStdString(), bytes) << "not valid UTF-8";
    const std::vector<Token> tokens = scan(decoded);
    for (const Token &t : tokens) {
        if (t.isTag) {
            EXPECT_TRUE(t.name == QLatin1String("!doctype") || t.name == QLatin1String("html") ||
                        t.name == QLatin1String("head") || t.name == QLatin1String("meta") ||
                        t.name == QLatin1String("title") || t.name == QLatin1String("body") ||
                        t.name == QLatin1String("div") || t.name == QLatin1String("p") ||
                        t.name == QLatin1String("span"))
                << "unexpected tag " << t.raw.toStdString();
        } else {
            EXPECT_FALSE(t.raw.contains(u'>')) << t.raw.toStdString();
        }
    }
    const auto pages = paragraphsIn(tokens, QStringLiteral("page"));
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(pages[0].size(), 1u);
    EXPECT_EQ(pages[0][0].text(), row.readBack);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, HtmlEscaping,
    ::testing::Values(
        EscapeRow{"less and greater", QStringLiteral("<b>x</b>"), QStringLiteral("<b>x</b>")},
        EscapeRow{"ampersand", QStringLiteral("a & b"), QStringLiteral("a & b")},
        EscapeRow{"entity lookalike", QStringLiteral("&amp;&lt;"), QStringLiteral("&amp;&lt;")},
        EscapeRow{"quotes", QStringLiteral("\"q\" 'a'"), QStringLiteral("\"q\" 'a'")},
        EscapeRow{"braces and backslash", QStringLiteral("{x}\\y"), QStringLiteral("{x}\\y")},
        EscapeRow{"non ascii", QString::fromUtf8("caf\xc3\xa9 \xe4\xb8\xad \xf0\x9f\x98\x80"),
                  QString::fromUtf8("caf\xc3\xa9 \xe4\xb8\xad \xf0\x9f\x98\x80")},
        EscapeRow{"control character dropped", QStringLiteral("a\u0001b\u001bc"), QStringLiteral("abc")},
        EscapeRow{"line break as space", QStringLiteral("a\nb\rc"), QStringLiteral("a b c")},
        EscapeRow{"tab kept", QStringLiteral("a\tb"), QStringLiteral("a\tb")}),
    qm::tests::RowName{});

// --- Inline styles -------------------------------------------------------------------------------

struct StyleRow {
    std::string name;
    FontSpec font;
    Rgb color;
    QString property;
    QString value;
};

void PrintTo(const StyleRow &row, std::ostream *out) { *out << row.name; }


class HtmlStyles : public ::testing::TestWithParam<StyleRow> {};

TEST_P(HtmlStyles, RunStyleCarriesTheFormatting)
{
    const StyleRow &row = GetParam();
    const auto pages = paragraphsIn(scan(html({pageOf({run(1440, 1700, QStringLiteral("x"), row.font, row.color)})})),
                                    QStringLiteral("page"));
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(pages[0].size(), 1u);
    ASSERT_EQ(pages[0][0].spans.size(), 1u);
    const auto &style = pages[0][0].spans[0].style;
    const auto found = style.find(row.property);
    ASSERT_NE(found, style.end()) << row.property.toStdString();
    EXPECT_EQ(found->second, row.value);
    EXPECT_EQ(pages[0][0].text(), QStringLiteral("x"));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, HtmlStyles,
    ::testing::Values(
        StyleRow{"family", font(QStringLiteral("Courier New"), 10), 0, QStringLiteral("font-family"),
                 QStringLiteral("'Courier New'")},
        StyleRow{"family with markup", font(QStringLiteral("Od'd\"<Font>;"), 10), 0,
                 QStringLiteral("font-family"), QStringLiteral("'OddFont'")},
        StyleRow{"size", font(QStringLiteral("Arial"), 10.5), 0, QStringLiteral("font-size"), QStringLiteral("10.5pt")},
        StyleRow{"bold", font(QStringLiteral("Arial"), 10, true), 0, QStringLiteral("font-weight"), QStringLiteral("bold")},
        StyleRow{"italic", font(QStringLiteral("Arial"), 10, false, true), 0, QStringLiteral("font-style"),
                 QStringLiteral("italic")},
        StyleRow{"underline", font(QStringLiteral("Arial"), 10, false, false, true), 0,
                 QStringLiteral("text-decoration"), QStringLiteral("underline")},
        StyleRow{"strikethrough", font(QStringLiteral("Arial"), 10, false, false, false, true), 0,
                 QStringLiteral("text-decoration"), QStringLiteral("line-through")},
        StyleRow{"underline and strikethrough", font(QStringLiteral("Arial"), 10, false, false, true, true), 0,
                 QStringLiteral("text-decoration"), QStringLiteral("underline line-through")},
        StyleRow{"colour red green blue order", font(QStringLiteral("Arial"), 10), 0x336699,
                 QStringLiteral("color"), QStringLiteral("#996633")},
        StyleRow{"colour pure blue", font(QStringLiteral("Arial"), 10), 0xFF0000, QStringLiteral("color"),
                 QStringLiteral("#0000ff")}),
    qm::tests::RowName{});

// --- Plain HTML ----------------------------------------------------------------------------------

TEST(HtmlPlain, OneDocumentHoldsEveryPageWithoutNavigation)
{
    HtmlOptions options;
    options.title = QStringLiteral("A <title> & more");
    const QString text = html({pageOf({run(1440, 1700, QStringLiteral("one"))}),
                               pageOf({run(1440, 1700, QStringLiteral("two"))}),
                               pageOf({run(1440, 1700, QStringLiteral("three"))})},
                              options);
    const std::vector<Token> tokens = scan(text);
    const auto pages = paragraphsIn(tokens, QStringLiteral("page"));
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[2][0].text(), QStringLiteral("three"));
    bool charset = false;
    QString title;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const Token &t = tokens[i];
        if (t.isTag && t.name == QLatin1String("meta") &&
            t.attributes.count(QStringLiteral("charset")) &&
            t.attributes.at(QStringLiteral("charset")).compare(QLatin1String("utf-8"), Qt::CaseInsensitive) == 0)
            charset = true;
        if (t.isTag && !t.closing && t.name == QLatin1String("title") && i + 1 < tokens.size())
            title = tokens[i + 1].text;
        EXPECT_FALSE(t.isTag && t.name == QLatin1String("a")) << "a link in plain HTML";
    }
    EXPECT_TRUE(charset);
    EXPECT_EQ(title, options.title);
    EXPECT_FALSE(text.contains(QLatin1String("Page 1 of")));
}

TEST(HtmlPlain, RunsOnOneBaselineFormOneParagraphInLeftToRightOrder)
{
    const auto pages = paragraphsIn(scan(html({pageOf({run(3000, 1700, QStringLiteral("world")),
                                                       run(1440, 1700.5, QStringLiteral("Hello ")),
                                                       run(1440, 2000, QStringLiteral("Next"))})})),
                                    QStringLiteral("page"));
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(pages[0].size(), 2u);
    EXPECT_EQ(pages[0][0].text(), QStringLiteral("Hello world"));
    EXPECT_EQ(pages[0][1].text(), QStringLiteral("Next"));
}

TEST(HtmlPlain, HeaderAndFooterBandsAreWrittenAroundThePage)
{
    Page page = pageOf({run(1440, 1700, QStringLiteral("body"))});
    page.header.runs = {run(1440, 900, QStringLiteral("Head <1>"))};
    page.footer.runs = {run(1440, 15000, QStringLiteral("Foot & 2"))};
    const std::vector<Token> tokens = scan(html({page}));
    const auto headers = paragraphsIn(tokens, QStringLiteral("header"));
    const auto footers = paragraphsIn(tokens, QStringLiteral("footer"));
    ASSERT_EQ(headers.size(), 1u);
    ASSERT_EQ(footers.size(), 1u);
    EXPECT_EQ(headers[0][0].text(), QStringLiteral("Head <1>"));
    EXPECT_EQ(footers[0][0].text(), QStringLiteral("Foot & 2"));
}

// --- Paged HTML ----------------------------------------------------------------------------------

struct FileNameRow {
    std::string name;
    QString exportFile;
    int page;
    QString expected;
};

void PrintTo(const FileNameRow &row, std::ostream *out) { *out << row.name; }

class HtmlPageFileName : public ::testing::TestWithParam<FileNameRow> {};

TEST_P(HtmlPageFileName, NumberGoesBeforeTheExtension)
{
    EXPECT_EQ(pagedHtmlFileName(GetParam().exportFile, GetParam().page), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, HtmlPageFileName,
    ::testing::Values(
        FileNameRow{"first page windows", QStringLiteral("C:\\out\\doc.html"), 1, QStringLiteral("C:\\out\\doc1.html")},
        FileNameRow{"twelfth page unix", QStringLiteral("/tmp/out/doc.html"), 12, QStringLiteral("/tmp/out/doc12.html")},
        FileNameRow{"last dot only", QStringLiteral("/tmp/a.b.html"), 2, QStringLiteral("/tmp/a.b2.html")},
        FileNameRow{"dot in folder only", QStringLiteral("/tmp/v1.0/doc"), 3, QStringLiteral("/tmp/v1.0/doc3")},
        FileNameRow{"no extension", QStringLiteral("doc"), 1, QStringLiteral("doc1")}),
    qm::tests::RowName{});

struct NavigationRow {
    std::string name;
    int page;
    int count;
    std::vector<QString> links; // first, previous, next, last; "" for no link
};

void PrintTo(const NavigationRow &row, std::ostream *out) { *out << row.name; }

class HtmlNavigationBar : public ::testing::TestWithParam<NavigationRow> {};

TEST_P(HtmlNavigationBar, LinksPointAtTheNeighbouringPageFiles)
{
    const NavigationRow &row = GetParam();
    const QString bar = fillHtmlNavigation(defaultHtmlNavigation(HtmlNavigation::Top),
                                           QStringLiteral("/x/doc.html"), row.page, row.count);
    std::vector<QString> links;
    QString text;
    for (const Token &t : scan(bar)) {
        if (t.isTag && !t.closing && t.name == QLatin1String("a")) {
            const auto href = t.attributes.find(QStringLiteral("href"));
            links.push_back(href == t.attributes.end() ? QString() : href->second);
        }
        if (!t.isTag) text += t.text;
    }
    EXPECT_EQ(links, row.links);
    const QString pad = QString(4, QChar(0xA0));
    EXPECT_TRUE(text.contains(pad + QStringLiteral("Page %1 of %2").arg(row.page).arg(row.count) + pad))
        << text.toStdString();
    EXPECT_FALSE(bar.contains(QLatin1String("%s")));
    EXPECT_FALSE(bar.contains(QLatin1String("%d")));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, HtmlNavigationBar,
    ::testing::Values(
        NavigationRow{"first of three", 1, 3, {"", "", "doc2.html", "doc3.html"}},
        NavigationRow{"middle of three", 2, 3, {"doc1.html", "doc1.html", "doc3.html", "doc3.html"}},
        NavigationRow{"last of three", 3, 3, {"doc1.html", "doc2.html", "", ""}},
        NavigationRow{"second of five", 2, 5, {"doc1.html", "doc1.html", "doc3.html", "doc5.html"}},
        NavigationRow{"only page", 1, 1, {"", "", "", ""}}),
    qm::tests::RowName{});

TEST(HtmlNavigationText, BarsFollowTheExportTemplate)
{
    const QString top = defaultHtmlNavigation(HtmlNavigation::Top);
    const QString bottom = defaultHtmlNavigation(HtmlNavigation::Bottom);
    EXPECT_TRUE(top.startsWith(QLatin1String("<p style=\"background-color:#000099\";>")));
    EXPECT_TRUE(top.endsWith(QLatin1String("</p>")));
    EXPECT_EQ(top.count(QLatin1String("%s")), 4);
    EXPECT_EQ(top.count(QLatin1String("%d")), 2);
    EXPECT_EQ(bottom, QStringLiteral("<br><br>") + top);
    // The arrows, in link order, as Wingdings shows them.
    QStringList arrows;
    bool inLink = false;
    for (const Token &t : scan(fillHtmlNavigation(top, QStringLiteral("d.html"), 2, 3))) {
        if (t.isTag && t.name == QLatin1String("a")) inLink = !t.closing;
        else if (!t.isTag && inLink) arrows << t.text;
    }
    EXPECT_EQ(arrows, (QStringList{QStringLiteral("\u00e7\u00e7"), QStringLiteral("\u00e7"),
                                   QStringLiteral("\u00e8"), QStringLiteral("\u00e8\u00e8")}));
}

TEST(HtmlPaged, LinkToAFileNameWithASpaceIsEncoded)
{
    // One "%s": the link to the first page, present from page 2 on.
    const QString bar = fillHtmlNavigation(QStringLiteral("<a%s>n</a>"), QStringLiteral("/x/my doc.html"), 2, 2);
    const std::vector<Token> tokens = scan(bar);
    ASSERT_FALSE(tokens.empty());
    ASSERT_EQ(tokens[0].attributes.count(QStringLiteral("href")), 1u) << bar.toStdString();
    EXPECT_EQ(tokens[0].attributes.at(QStringLiteral("href")), QStringLiteral("my%20doc1.html"));
}

TEST(HtmlPaged, EachPageGoesToItsOwnFileBetweenTheBars)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString exportFile = dir.filePath(QStringLiteral("doc.html"));
    HtmlOptions options;
    options.paged = true;
    QString error;
    ASSERT_TRUE(writeHtml({pageOf({run(1440, 1700, QStringLiteral("one"))}),
                           pageOf({run(1440, 1700, QStringLiteral("two"))}),
                           pageOf({run(1440, 1700, QStringLiteral("three"))})},
                          exportFile, options, &error))
        << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(exportFile));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("doc4.html"))));
    const QStringList expected = {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")};
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        const QString text = readFile(dir.filePath(QStringLiteral("doc%1.html").arg(n)));
        ASSERT_FALSE(text.isEmpty());
        const std::vector<Token> tokens = scan(text);
        const auto pages = paragraphsIn(tokens, QStringLiteral("page"));
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_EQ(pages[0][0].text(), expected[n - 1]);
        // Token positions of the two bars' page texts and of the page itself.
        std::vector<std::size_t> bars;
        std::optional<std::size_t> body;
        std::size_t lastBreak = 0;
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            if (!tokens[i].isTag && tokens[i].text.contains(QStringLiteral("Page %1 of 3").arg(n))) bars.push_back(i);
            if (!tokens[i].isTag && tokens[i].text == expected[n - 1]) body = i;
            if (tokens[i].isTag && tokens[i].name == QLatin1String("br")) lastBreak = i;
        }
        ASSERT_EQ(bars.size(), 2u);
        ASSERT_TRUE(body.has_value());
        EXPECT_LT(bars[0], *body);
        EXPECT_GT(bars[1], *body);
        EXPECT_GT(lastBreak, *body); // the bottom bar's line breaks come after the page
    }
}

TEST(HtmlPaged, EmptyBarsAreLeftOut)
{
    HtmlOptions options;
    options.paged = true;
    options.navigationTop.clear();
    options.navigationBottom.clear();
    std::ostringstream out;
    writeHtmlPage({pageOf({run(1440, 1700, QStringLiteral("x"))}), pageOf({})}, 0,
                  QStringLiteral("/x/doc.html"), out, options);
    for (const Token &t : scan(QString::fromStdString(out.str())))
        EXPECT_FALSE(t.isTag && (t.name == QLatin1String("a") || t.name == QLatin1String("font")));
}

TEST(HtmlFile, UnwritablePathReportsFailure)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString error;
    EXPECT_FALSE(writeHtml({pageOf({})}, dir.filePath(QStringLiteral("missing/doc.html")), {}, &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
} // namespace qm::surface
