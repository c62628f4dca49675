// The HTML exports read back by a tolerant tag scanner (the navigation bars are not XML, so an XML
// reader would refuse them): tags with their attributes, text with its entities decoded. A tag's
// style is what its classes get from the style sheet followed by its own style attribute.

#include <qm/surface/HtmlWriter.h>
#include "SurfaceTestSupport.h"

#include "RowName.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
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
using testing::lineOp;
using testing::pageOf;
using testing::run;
using testing::testImage;

// Checks the HTML export by writing small pages, scanning the result into a flat list of tokens
// and asserting on what a browser would be told. Everything goes through scan(), which splits the
// tags and then folds class rules into each tag's style. From there paragraphsIn() collects text
// with its inherited style for the text and formatting tests, while pagesIn() collects each page's
// lines, rules and pictures in order for the layout tests. The navigation and structure tests walk
// the tokens directly. Coordinates are twentieths of a point, with the text area starting at 1440,
// 1440.
struct Token {
    bool isTag = false;
    // A closing tag keeps the same name as its opening tag, without the slash, so the two can be
    // compared directly.
    bool closing = false;
    QString name; // tags, lower case
    // Keys are in lower case. An attribute written without a value is present with an empty
    // string, which the navigation test relies on to find valueless attributes.
    std::map<QString, QString> attributes;
    QString text; // text, entities decoded
    // The source exactly as written, with the angle brackets for a tag. The escaping test looks
    // here for a stray bracket, since decoding the text would hide the difference.
    QString raw;
    // For such a token only raw is filled. The text stays empty, so code that gathers page text
    // picks up no style sheet by accident.
    bool rawText = false; // the content of a script or style element
};

// Decodes one level in a single pass and never rescans its output. Text that was "&amp;&lt;"
// before escaping arrives as "&amp;amp;&amp;lt;" and comes back as "&amp;&lt;", not as "&<".
QString decodeEntities(const QString &raw) {
    static const std::map<QString, QString> named = {
        {QStringLiteral("amp"), QStringLiteral("&")},  {QStringLiteral("lt"), QStringLiteral("<")},
        {QStringLiteral("gt"), QStringLiteral(">")},   {QStringLiteral("quot"), QStringLiteral("\"")},
        {QStringLiteral("apos"), QStringLiteral("'")}, {QStringLiteral("nbsp"), QStringLiteral("\u00a0")}};
    QString out;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        // The end is negative both for an ordinary character and for an ampersand with no
        // semicolon after it, so a bare ampersand is copied as it stands.
        const qsizetype end = raw[i] == u'&' ? raw.indexOf(u';', i) : -1;
        if (end < 0) {
            out += raw[i];
            continue;
        }
        // The name without its ampersand and semicolon. "&#x41;" gives "#x41", whose hexadecimal
        // digits start at index 2, and "&#65;" gives "#65", whose decimal digits start at index 1.
        // An unknown name is put back with both delimiters, so it shows up in a failed comparison
        // instead of vanishing.
        const QString entity = raw.mid(i + 1, end - i - 1);
        if (entity.startsWith(QLatin1String("#x"))) out += QChar(entity.mid(2).toInt(nullptr, 16));
        else if (entity.startsWith(u'#')) out += QChar(entity.mid(1).toInt());
        else if (named.count(entity)) out += named.at(entity);
        else out += QLatin1Char('&') + entity + QLatin1Char(';');
        // Lands on the semicolon, and the loop's own increment then steps past it.
        i = end;
    }
    return out;
}

// Declarations of every ".name{...}" rule of the style sheets, by class name.
std::map<QString, QString> classRules(const std::vector<Token> &tokens) {
    // The body's declarations share this map under the key "body", which is where paragraphsIn()
    // looks for the style that all text starts from.
    std::map<QString, QString> rules;
    // The sheet is the token right after the opening style tag. scanTags() adds that token even
    // when the element is empty, so the pairing holds, and the bound keeps the look-ahead inside
    // the vector.
    for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
        if (!tokens[i].isTag || tokens[i].closing || tokens[i].name != QLatin1String("style")) continue;
        const QString &css = tokens[i + 1].raw;
        // The body's style: its last rule, which the writer adds after its fixed ones.
        const qsizetype bodyAt = css.lastIndexOf(QLatin1String("\nbody{"));
        if (bodyAt >= 0) {
            const qsizetype close = css.indexOf(u'}', bodyAt);
            // Six is the length of the searched text, the line break and the opening brace
            // included, so the slice holds just the declarations between the braces.
            rules[QStringLiteral("body")] = css.mid(bodyAt + 6, close - bodyAt - 6);
        }
        // Each dot is only a candidate for a class selector. A dot in a number such as 10.5pt is
        // turned down by the checks below.
        for (qsizetype at = css.indexOf(u'.'); at >= 0; at = css.indexOf(u'.', at + 1)) {
            const qsizetype open = css.indexOf(u'{', at);
            const qsizetype close = css.indexOf(u'}', open);
            // No complete block follows this dot, so none can follow a later one either.
            if (open < 0 || close < 0) break;
            const QString name = css.mid(at + 1, open - at - 1);
            // A dot at the very start of the sheet counts as if it began a line. Only a dot after
            // a line break or a brace starts a selector here, which leaves out compound selectors
            // such as "p.name". The name must be letters, digits and hyphens up to the brace, so
            // ".a p" is left out too.
            const QChar before = at > 0 ? css[at - 1] : QChar(u'\n');
            if ((before == u'\n' || before == u'}' || before == u'{') &&
                name.contains(QRegularExpression(QStringLiteral("^[A-Za-z0-9-]+$"))))
                rules[name] += css.mid(open + 1, close - open - 1) + u';';
        }
    }
    return rules;
}

// Declared ahead because scan() needs the raw tokens first: the class rules can only be read once
// the style element has been tokenised.
std::vector<Token> scanTags(const QString &html);

// The entry point for the tests. The returned tags carry their full style in the style attribute,
// so styleOf() needs to know nothing about classes.
std::vector<Token> scan(const QString &html) {
    std::vector<Token> tokens = scanTags(html);
    const std::map<QString, QString> rules = classRules(tokens);
    for (Token &t : tokens) {
        const auto cls = t.attributes.find(QStringLiteral("class"));
        if (!t.isTag || cls == t.attributes.end()) continue;
        // Rules are joined in the order the class attribute names them, and the tag's own
        // declarations go last. Since styleOf() lets a later declaration replace an earlier one,
        // the inline style wins, as it does in CSS.
        QString style;
        for (const QString &name : cls->second.split(u' ', Qt::SkipEmptyParts))
            if (rules.count(name)) style += rules.at(name);
        // Only a tag whose classes have rules is touched. Indexing the map for the others would
        // give them an empty style attribute, which the check that every attribute has a value
        // would then report.
        if (!style.isEmpty()) t.attributes[QStringLiteral("style")] = style + t.attributes[QStringLiteral("style")];
    }
    return tokens;
}

// Splits the text at angle brackets without checking nesting or matching tags, so malformed output
// still gives tokens for the tests to judge. A bracket the writer failed to escape therefore
// appears as an extra tag.
std::vector<Token> scanTags(const QString &html) {
    std::vector<Token> tokens;
    qsizetype i = 0;
    while (i < html.size()) {
        if (html[i] != u'<') {
            const qsizetype next = html.indexOf(u'<', i);
            // Text after the last tag runs to the end of the input and still becomes a token.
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
            // Semicolons and slashes between attributes are skipped like spaces, so a stray one
            // does not become an attribute name.
            if (html[j].isSpace() || html[j] == u'/' || html[j] == u';') {
                ++j;
                continue;
            }
            QString attr;
            while (j < html.size() && !html[j].isSpace() && html[j] != u'=' && html[j] != u'>') attr += html[j++];
            QString value;
            if (j < html.size() && html[j] == u'=') {
                ++j;
                // A quoted value ends only at the same kind of quote, so it may hold spaces, the
                // other quote and even a closing bracket. A bare value ends at a space or a
                // closing bracket.
                if (j < html.size() && (html[j] == u'"' || html[j] == u'\'')) {
                    const QChar quote = html[j++];
                    const qsizetype close = html.indexOf(quote, j);
                    value = html.mid(j, close - j);
                    j = close + 1;
                } else {
                    while (j < html.size() && !html[j].isSpace() && html[j] != u'>') value += html[j++];
                }
            }
            // Values are decoded just as text is, so a test compares the value a browser would use
            // and not its escaped form. If a name is repeated, the last value is kept.
            t.attributes[attr.toLower()] = decodeEntities(value);
        }
        t.raw = html.mid(i, j + 1 - i);
        tokens.push_back(t);
        i = j + 1;
        // Script and style content is not markup, so it is taken whole up to the matching closing
        // tag. Otherwise a bracket inside it would be read as a tag, and the CSS would be split
        // and decoded as text.
        if (!t.closing && (t.name == QLatin1String("script") || t.name == QLatin1String("style"))) {
            const qsizetype end = html.indexOf(QLatin1String("</") + t.name, i);
            Token content;
            content.rawText = true;
            content.raw = html.mid(i, (end < 0 ? html.size() : end) - i);
            tokens.push_back(content);
            // Continues at the closing tag, which the next turn reads as an ordinary tag. An
            // element that is never closed takes the rest of the input.
            i = end < 0 ? html.size() : end;
        }
    }
    return tokens;
}

// Splits at each semicolon without regard to quotes, so a font family containing one would be cut
// in two. The writer's dropping of that character from family names keeps this simple split
// correct.
std::map<QString, QString> styleOf(const Token &tag) {
    std::map<QString, QString> style;
    const auto found = tag.attributes.find(QStringLiteral("style"));
    if (found == tag.attributes.end()) return style;
    for (const QString &part : found->second.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype colon = part.indexOf(u':');
        // Splits at the first colon only, so a value may contain more of them. A part without a
        // property name is ignored, and a repeated property keeps its last value.
        if (colon > 0) style[part.left(colon).trimmed()] = part.mid(colon + 1).trimmed();
    }
    return style;
}

// One text token with the style in force where it stands, inherited properties included. A line
// whose formatting changes midway gives several of these.
struct ReadSpan {
    QString text;
    std::map<QString, QString> style;
};

// One line of the page. An empty line, written as a line break outside any paragraph, has no spans
// and an empty text.
struct ReadParagraph {
    std::vector<ReadSpan> spans;
    QString text() const {
        QString all;
        for (const ReadSpan &s : spans) all += s.text;
        return all;
    }
};

// The elements that hold one line of text each. A heading counts the same as a plain paragraph, so
// both readers must go through this test to agree on what a line is.
bool isLineElement(const QString &name) {
    return name == QLatin1String("p") || name == QLatin1String("h1") || name == QLatin1String("h2") ||
           name == QLatin1String("h3");
}

// Takes the outer style by value, so the parent's entry on the stack stays unchanged for its other
// children. It passes on every property, not just the ones CSS inherits, so a span's style also
// shows, for example, a border set on its page.
std::map<QString, QString> merged(std::map<QString, QString> outer, const std::map<QString, QString> &inner) {
    for (const auto &[property, value] : inner) outer[property] = value;
    return outer;
}

// Paragraphs (lines) inside each <div class=...> of the given class, by div; each text with the
// style it inherits from its page, line and spans.
std::vector<std::vector<ReadParagraph>> paragraphsIn(const std::vector<Token> &tokens, const QString &divClass) {
    std::vector<std::vector<ReadParagraph>> divs;
    // The class attribute of each open div, innermost last. The comparison is with the whole
    // attribute, so a div with two classes matches neither of them alone.
    std::vector<QString> openDivs;
    // The body's own style is where every text begins.
    Token body;
    const std::map<QString, QString> rules = classRules(tokens);
    if (rules.count(QStringLiteral("body")))
        body.attributes[QStringLiteral("style")] = rules.at(QStringLiteral("body"));
    // The first entry is the body's style and stays at the bottom: each pop below first checks
    // that more than one entry is left, so back() remains valid even with surplus closing tags.
    std::vector<std::map<QString, QString>> styles{styleOf(body)};
    std::vector<QString> openElements;
    bool inParagraph = false;
    for (const Token &t : tokens) {
        // Worked out before the token is applied, so for a div tag it describes the surroundings
        // and not the div itself. Only the innermost div counts: text in a header nested in a page
        // would not be taken as the page's.
        const bool inDiv = !openDivs.empty() && openDivs.back() == divClass;
        if (t.isTag && t.name == QLatin1String("div")) {
            if (t.closing) {
                if (!openDivs.empty()) openDivs.pop_back();
                // Divs, line elements, spans and links share this one stack, and a closing tag
                // pops whatever is on top. The styles are right only while the output nests
                // properly, which EverythingTogetherNestsProperly checks.
                if (styles.size() > 1) styles.pop_back();
            } else {
                const auto cls = t.attributes.find(QStringLiteral("class"));
                openDivs.push_back(cls == t.attributes.end() ? QString() : cls->second);
                // A div without a style still gets an entry, a copy of its parent's, because its
                // closing tag will pop one.
                styles.push_back(merged(styles.back(), styleOf(t)));
                if (openDivs.back() == divClass) divs.emplace_back();
            }
        } else if (t.isTag && t.name == QLatin1String("br") && inDiv && !inParagraph) {
            // A break between paragraphs is an empty line and gets its own entry, so line indexes
            // match what the reader sees. A break inside a paragraph adds nothing.
            divs.back().emplace_back();
        } else if (t.isTag &&
                   (isLineElement(t.name) || t.name == QLatin1String("span") || t.name == QLatin1String("a"))) {
            if (t.closing) {
                if (styles.size() > 1) styles.pop_back();
                if (isLineElement(t.name)) inParagraph = false;
            } else {
                styles.push_back(merged(styles.back(), styleOf(t)));
                if (isLineElement(t.name)) {
                    inParagraph = true;
                    // The new line must exist before any text arrives, since text is added to the
                    // last line of the last div.
                    if (inDiv) divs.back().emplace_back();
                }
            }
        } else if (!t.isTag && inParagraph && inDiv) {
            // Line breaks and spaces between the tags lie outside every paragraph and are skipped,
            // so they never count as spans.
            divs.back().back().spans.push_back({t.text, styles.back()});
        }
    }
    return divs;
}

// Writes to memory with the stream form of the writer and decodes the bytes as UTF-8. The default
// options give the plain export, with all pages in one document.
QString html(const std::vector<Page> &pages, const HtmlOptions &options = {}) {
    std::ostringstream out;
    writeHtml(pages, out, options);
    return QString::fromStdString(out.str());
}

// Gives an empty string when the file cannot be opened, so a caller has to check for that before
// reading the tokens.
QString readFile(const QString &path) {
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

TEST_P(HtmlEscaping, TextReadsBackUnchangedAndNeverAsMarkup) {
    const EscapeRow &row = GetParam();
    // Kept as bytes, not read through html(), because decoding would already have replaced any
    // invalid UTF-8.
    const std::string bytes = [&] {
        std::ostringstream out;
        writeHtml({pageOf({run(1440, 1700, row.input)})}, out);
        return out.str();
    }();
    const QString decoded = QString::fromUtf8(bytes);
    // Decoding turns invalid bytes into the replacement character, which encodes differently, so
    // only valid UTF-8 survives the trip there and back unchanged.
    ASSERT_EQ(decoded.toUtf8().toStdString(), bytes) << "not valid UTF-8";
    const std::vector<Token> tokens = scan(decoded);
    // An unescaped opening bracket in the input would start a tag in the scanner, so "<b>x</b>"
    // would show up as an unlisted "b" tag. The list holds what a plain page of one run may use
    // and must grow if the writer starts using another element.
    for (const Token &t : tokens) {
        if (t.isTag) {
            EXPECT_TRUE(t.name == QLatin1String("!doctype") || t.name == QLatin1String("html") ||
                        t.name == QLatin1String("head") || t.name == QLatin1String("meta") ||
                        t.name == QLatin1String("title") || t.name == QLatin1String("style") ||
                        t.name == QLatin1String("body") || t.name == QLatin1String("div") ||
                        t.name == QLatin1String("p") || t.name == QLatin1String("span"))
                << "unexpected tag " << t.raw.toStdString();
        } else if (!t.rawText) {
            // An unescaped closing bracket starts no tag, so it has to be looked for in the raw
            // text. Style sheet content is exempt, as the bracket is legal there.
            EXPECT_FALSE(t.raw.contains(u'>')) << t.raw.toStdString();
        }
    }
    const auto pages = paragraphsIn(tokens, QStringLiteral("page"));
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(pages[0].size(), 1u);
    EXPECT_EQ(pages[0][0].text(), row.readBack);
}

// Only two rows read back differently from their input: control characters disappear, and a line
// feed or carriage return becomes a space so that the run stays on its line. The tab is the
// control character that is kept.
INSTANTIATE_TEST_SUITE_P(
    Rows, HtmlEscaping,
    ::testing::Values(EscapeRow{"less and greater", QStringLiteral("<b>x</b>"), QStringLiteral("<b>x</b>")},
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
    TextFont font;
    // Red is in the lowest byte and blue in the highest, the reverse of CSS: 0x336699 has red
    // 0x99, green 0x66 and blue 0x33, and is written as #996633.
    Rgb color;
    QString property;
    QString value;
};

void PrintTo(const StyleRow &row, std::ostream *out) { *out << row.name; }


class HtmlStyles : public ::testing::TestWithParam<StyleRow> {};

// Looks in the style as inherited, so it does not matter whether the writer puts a property on the
// span, on its line or in the style sheet. Only the effective value is fixed.
TEST_P(HtmlStyles, RunStyleCarriesTheFormatting) {
    const StyleRow &row = GetParam();
    const auto pages = paragraphsIn(scan(html({pageOf({run(1440, 1700, QStringLiteral("x"), row.font, row.color)})})),
                                    QStringLiteral("page"));
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(pages[0].size(), 1u);
    ASSERT_EQ(pages[0][0].spans.size(), 1u);
    const auto &style = pages[0][0].spans[0].style;
    const auto found = style.find(row.property);
    // Stops the test here if the property is missing, as the next line reads through the iterator.
    ASSERT_NE(found, style.end()) << row.property.toStdString();
    EXPECT_EQ(found->second, row.value);
    EXPECT_EQ(pages[0][0].text(), QStringLiteral("x"));
}

// The family row puts quotes, brackets and a semicolon in the name, any of which could end the CSS
// string, the attribute or the declaration early. They are expected to be dropped, leaving
// OddFont. Underline and strikethrough share one CSS property, so having both must give one value
// with two words, since a second declaration would replace the first.
INSTANTIATE_TEST_SUITE_P(
    Rows, HtmlStyles,
    ::testing::Values(
        StyleRow{"family", font(QStringLiteral("Courier New"), 10), 0, QStringLiteral("font-family"),
                 QStringLiteral("'Courier New',monospace")},
        StyleRow{"family with markup", font(QStringLiteral("Od'd\"<Font>;"), 10), 0, QStringLiteral("font-family"),
                 QStringLiteral("'OddFont',sans-serif")},
        StyleRow{"size", font(QStringLiteral("Arial"), 10.5), 0, QStringLiteral("font-size"), QStringLiteral("10.5pt")},
        StyleRow{"bold", font(QStringLiteral("Arial"), 10, true), 0, QStringLiteral("font-weight"),
                 QStringLiteral("bold")},
        StyleRow{"italic", font(QStringLiteral("Arial"), 10, false, true), 0, QStringLiteral("font-style"),
                 QStringLiteral("italic")},
        StyleRow{"underline", font(QStringLiteral("Arial"), 10, false, false, true), 0,
                 QStringLiteral("text-decoration"), QStringLiteral("underline")},
        StyleRow{"strikethrough", font(QStringLiteral("Arial"), 10, false, false, false, true), 0,
                 QStringLiteral("text-decoration"), QStringLiteral("line-through")},
        StyleRow{"underline and strikethrough", font(QStringLiteral("Arial"), 10, false, false, true, true), 0,
                 QStringLiteral("text-decoration"), QStringLiteral("underline line-through")},
        StyleRow{"colour red green blue order", font(QStringLiteral("Arial"), 10), 0x336699, QStringLiteral("color"),
                 QStringLiteral("#996633")},
        StyleRow{"colour pure blue", font(QStringLiteral("Arial"), 10), 0xFF0000, QStringLiteral("color"),
                 QStringLiteral("#0000ff")}),
    qm::tests::RowName{});

// --- Plain HTML ----------------------------------------------------------------------------------

TEST(HtmlPlain, OneDocumentHoldsEveryPageWithoutNavigation) {
    HtmlOptions options;
    // The title contains markup on purpose. Unescaped, its text token would end at the bracket and
    // read back as "A ", so the comparison below also proves the escaping.
    options.title = QStringLiteral("A <title> & more");
    const QString text =
        html({pageOf({run(1440, 1700, QStringLiteral("one"))}), pageOf({run(1440, 1700, QStringLiteral("two"))}),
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
        if (t.isTag && t.name == QLatin1String("meta") && t.attributes.count(QStringLiteral("charset")) &&
            t.attributes.at(QStringLiteral("charset")).compare(QLatin1String("utf-8"), Qt::CaseInsensitive) == 0)
            charset = true;
        // A title's text is the token after its opening tag. The bound covers a title tag that
        // ends the output.
        if (t.isTag && !t.closing && t.name == QLatin1String("title") && i + 1 < tokens.size())
            title = tokens[i + 1].text;
        EXPECT_FALSE(t.isTag && t.name == QLatin1String("a")) << "a link in plain HTML";
    }
    EXPECT_TRUE(charset);
    EXPECT_EQ(title, options.title);
    EXPECT_FALSE(text.contains(QLatin1String("Page 1 of")));
}

// The first run is given out of order and half a unit away from its neighbour's baseline. The
// writer must still treat 1700 and 1700.5 as one line and sort it by horizontal position, whereas
// 2000 starts a new line.
TEST(HtmlPlain, RunsOnOneBaselineFormOneParagraphInLeftToRightOrder) {
    const auto pages = paragraphsIn(
        scan(html({pageOf({run(3000, 1700, QStringLiteral("world")), run(1440, 1700.5, QStringLiteral("Hello ")),
                           run(1440, 2000, QStringLiteral("Next"))})})),
        QStringLiteral("page"));
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(pages[0].size(), 2u);
    EXPECT_EQ(pages[0][0].text(), QStringLiteral("Hello world"));
    EXPECT_EQ(pages[0][1].text(), QStringLiteral("Next"));
}

// The bands are read from divs of their own classes, so this also fixes the class names "header"
// and "footer". Their text needs the same escaping as the body's, hence the bracket and the
// ampersand.
TEST(HtmlPlain, HeaderAndFooterBandsAreWrittenAroundThePage) {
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

// --- Rules, page borders, pictures -----------------------------------------------------------------

// A page's <div> read back: its style, what it holds in order ("-" for a rule, a paragraph's text
// otherwise; header and footer paragraphs left out), its rules and its pictures.
struct ReadPage {
    // The style of the page's div alone, from its classes and its own attribute. Unlike in
    // paragraphsIn(), nothing is inherited from the body, so it can be expected to be empty.
    std::map<QString, QString> style;
    // Pictures are not listed here, because they are positioned absolutely and take no place in
    // the flow of lines.
    std::vector<QString> items;
    std::vector<std::map<QString, QString>> rules; // style of each <hr>
    std::vector<Token> pictures;                   // each <img>
};

std::vector<ReadPage> pagesIn(const std::vector<Token> &tokens) {
    std::vector<ReadPage> pages;
    std::vector<QString> openDivs;
    // Holds a value only while a line is open, which tells an empty line from no line at all and
    // keeps the white space between tags out of the items.
    std::optional<QString> paragraph;
    for (const Token &t : tokens) {
        // Header and footer lines are left out by this test, since their innermost div is not the
        // page.
        const bool inPage = !openDivs.empty() && openDivs.back() == QLatin1String("page");
        if (t.isTag && t.name == QLatin1String("div")) {
            if (t.closing) {
                if (!openDivs.empty()) openDivs.pop_back();
                continue;
            }
            const auto cls = t.attributes.find(QStringLiteral("class"));
            openDivs.push_back(cls == t.attributes.end() ? QString() : cls->second);
            if (openDivs.back() == QLatin1String("page")) pages.push_back(ReadPage{styleOf(t), {}, {}, {}});
        } else if (t.isTag && isLineElement(t.name) && inPage) {
            // The line is stored when it closes, so its text is complete and it takes its place in
            // order with the rules around it.
            if (t.closing && paragraph) {
                pages.back().items.push_back(*paragraph);
                paragraph.reset();
            } else if (!t.closing) {
                paragraph = QString();
            }
        } else if (t.isTag && t.name == QLatin1String("hr") && inPage) {
            pages.back().items.push_back(QStringLiteral("-"));
            pages.back().rules.push_back(styleOf(t));
        } else if (t.isTag && t.name == QLatin1String("img") && inPage) {
            pages.back().pictures.push_back(t);
        } else if (!t.isTag && paragraph) {
            *paragraph += t.text;
        }
    }
    return pages;
}


// Follows one line through every conversion. A pen of 30 is 30 / 20 = 1.50pt. The left margin is
// (2000 - 1440) / 20 = 28.0pt, and the width is (9000 - 2000) / 20 = 350.0pt. The colour 0x0080FF
// has red in its low byte, so it becomes #ff8000.
TEST(HtmlRules, AHorizontalLineIsARuleBetweenTheLinesAroundIt) {
    Page page = pageOf({run(1440, 1700, QStringLiteral("above")), run(1440, 2300, QStringLiteral("below"))});
    // Added after both runs although it lies between them, so the expected order shows that the
    // writer places rules by height and not by drawing order.
    page.ops.emplace_back(lineOp(2000, 2000, 9000, 2000, 30, 0x0080FF));
    const std::vector<ReadPage> pages = pagesIn(scan(html({page})));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].items,
              (std::vector<QString>{QStringLiteral("above"), QStringLiteral("-"), QStringLiteral("below")}));
    ASSERT_EQ(pages[0].rules.size(), 1u);
    const auto &style = pages[0].rules[0];
    EXPECT_EQ(style.at(QStringLiteral("border-top")), QStringLiteral("1.50pt solid #ff8000"));
    EXPECT_EQ(style.at(QStringLiteral("border")), QStringLiteral("0")); // no default inset look
    EXPECT_EQ(style.at(QStringLiteral("height")), QStringLiteral("0"));
    // From the line's left end, as long as the line.
    EXPECT_EQ(style.at(QStringLiteral("margin")), QStringLiteral("0 0 0 28.0pt"));
    EXPECT_EQ(style.at(QStringLiteral("width")), QStringLiteral("350.0pt"));
}

struct RuleRow {
    std::string name;
    LineOp line;
    // Fixes the order as well as the number of rules: a line that has no place in the flow must
    // leave just the two texts.
    std::vector<QString> items; // text, or "-" for a rule
    QString border;             // border-top of the rule, if any
};

void PrintTo(const RuleRow &row, std::ostream *out) { *out << row.name; }

class HtmlRuleKinds : public ::testing::TestWithParam<RuleRow> {};

// The texts stand at 1700 and 2300, so a line at 1000 comes first, one at 2000 goes between them
// and one at 5000 comes last. A line at 1700 exactly ties with the first text and is expected
// after it.
TEST_P(HtmlRuleKinds, LinesBecomeRulesWhereTheyLie) {
    const RuleRow &row = GetParam();
    Page page = pageOf({run(1440, 1700, QStringLiteral("a")), run(1440, 2300, QStringLiteral("b"))});
    page.ops.emplace_back(row.line);
    const std::vector<ReadPage> pages = pagesIn(scan(html({page})));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].items, row.items);
    // Runs no check for the rows whose line is dropped. For them the comparison of the items has
    // already shown that there is no rule.
    for (const auto &rule : pages[0].rules) EXPECT_EQ(rule.at(QStringLiteral("border-top")), row.border);
}

// A width of 0.2 would be 0.01pt, too thin to show, so the writer is held to a minimum of 0.05pt,
// which is one unit. The other black rows use the default pen, which comes out as 0.75pt, or 15
// units.
INSTANTIATE_TEST_SUITE_P(
    Lines, HtmlRuleKinds,
    ::testing::Values(
        RuleRow{"between lines", lineOp(1440, 2000, 10800, 2000), {"a", "-", "b"}, "0.75pt solid #000000"},
        RuleRow{"above the text", lineOp(1440, 1000, 10800, 1000), {"-", "a", "b"}, "0.75pt solid #000000"},
        RuleRow{"below the text", lineOp(1440, 5000, 10800, 5000), {"a", "b", "-"}, "0.75pt solid #000000"},
        RuleRow{"on a baseline goes after it", lineOp(1440, 1700, 10800, 1700), {"a", "-", "b"}, "0.75pt solid #000000"},
        RuleRow{"drawn right to left", lineOp(10800, 2000, 1440, 2000), {"a", "-", "b"}, "0.75pt solid #000000"},
        RuleRow{"colour in red green blue order",
                lineOp(1440, 2000, 10800, 2000, 15, 0x336699),
                {"a", "-", "b"},
                "0.75pt solid #996633"},
        RuleRow{"hairline stays visible", lineOp(1440, 2000, 10800, 2000, 0.2), {"a", "-", "b"}, "0.05pt solid #000000"},
        // Vertical and slanted lines (a table's column edges) have no place in flowing text.
        RuleRow{"vertical is left out", lineOp(3000, 1500, 3000, 2500), {"a", "b"}, ""},
        RuleRow{"slanted is left out", lineOp(1440, 1500, 10800, 2500), {"a", "b"}, ""}),
    qm::tests::RowName{});

struct BorderRow {
    std::string name;
    int kind;
    // Listed in the order top, right, bottom, left, because the test collects the sides in that
    // order and compares the whole list.
    std::vector<QString> sides; // CSS edges with a border
};

void PrintTo(const BorderRow &row, std::ostream *out) { *out << row.name; }

class HtmlPageBorders : public ::testing::TestWithParam<BorderRow> {};

TEST_P(HtmlPageBorders, KindDrawsItsSidesAsTheBorderOfThePage) {
    const BorderRow &row = GetParam();
    Page page = pageOf({run(1440, 1700, QStringLiteral("x"))});
    page.border = row.kind;
    // The pen of 20 gives 1.00pt, and 0x0000FF is pure red in this byte order. The line lies 1440
    // - 1368 = 72 units outside the text area, the same 3.6pt that the padding is expected to
    // have.
    page.borderLines = {lineOp(1368, 1368, 10872, 1368, 20, 0x0000FF)}; // only the pen is read
    HtmlOptions paged;
    paged.paged = true;
    std::ostringstream pagedOut;
    // The page index counts from zero, while the file names and the "Page 1 of" texts count from
    // one. The file name is needed only for the links.
    writeHtmlPage({page}, 0, QStringLiteral("doc.html"), pagedOut, paged);
    // The plain and the paged export must draw the same border, so both outputs go through the
    // same checks.
    for (const QString &text : {html({page}), QString::fromStdString(pagedOut.str())}) {
        const std::vector<ReadPage> pages = pagesIn(scan(text));
        ASSERT_EQ(pages.size(), 1u);
        std::vector<QString> sides;
        for (const QString &edge :
             {QStringLiteral("top"), QStringLiteral("right"), QStringLiteral("bottom"), QStringLiteral("left")}) {
            const auto border = pages[0].style.find(QStringLiteral("border-") + edge);
            if (border == pages[0].style.end()) {
                // A side without a border must have no padding either, otherwise its text would be
                // shifted for no visible reason.
                EXPECT_EQ(pages[0].style.count(QStringLiteral("padding-") + edge), 0u) << edge.toStdString();
                continue;
            }
            sides.push_back(edge);
            EXPECT_EQ(border->second, QStringLiteral("1.00pt solid #ff0000"));
            // The surface's gap between the border and the text.
            EXPECT_EQ(pages[0].style.at(QStringLiteral("padding-") + edge), QStringLiteral("3.6pt"));
        }
        EXPECT_EQ(sides, row.sides);
        EXPECT_EQ(pages[0].items, (std::vector<QString>{QStringLiteral("x")}));
    }
}

// 5-7 draw lines between columns too; the export writes no columns, so those lines are dropped.
INSTANTIATE_TEST_SUITE_P(Kinds, HtmlPageBorders,
                         ::testing::Values(BorderRow{"0 none", 0, {}}, BorderRow{"1 bottom", 1, {"bottom"}},
                                           BorderRow{"2 top", 2, {"top"}},
                                           BorderRow{"3 top and bottom", 3, {"top", "bottom"}},
                                           BorderRow{"4 box", 4, {"top", "right", "bottom", "left"}},
                                           BorderRow{"5 columns only", 5, {}},
                                           BorderRow{"6 columns top and bottom", 6, {"top", "bottom"}},
                                           BorderRow{"7 box and columns", 7, {"top", "right", "bottom", "left"}}),
                         qm::tests::RowName{});

// A positioning context and a minimum height are needed only with pictures, and padding only with
// a border. An ordinary page must get none of them, neither inline nor from the style sheet's rule
// for its class.
TEST(HtmlPageBorder, APageWithoutBorderOrPicturesHasNoStyle) {
    const std::vector<ReadPage> pages = pagesIn(scan(html({pageOf({run(1440, 1700, QStringLiteral("x"))})})));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_TRUE(pages[0].style.empty());
    EXPECT_EQ(pages[0].items, (std::vector<QString>{QStringLiteral("x")}));
}

TEST(HtmlPictures, APictureIsAnImageBeneathTheTextWhereThePreviewDrawsIt) {
    Page page = pageOf({run(1440, 1700, QStringLiteral("text"))});
    // The corners give a width of (8640 - 2880) / 20 = 288pt and a height of (5880 - 3000) / 20 =
    // 144pt. Measured from the text area, the left is (2880 - 1440) / 20 = 72pt and the top (3000
    // - 1440) / 20 = 78pt.
    page.pictures.push_back(PictureOp{2880, 3000, 8640, 5880, testImage()});
    // The empty page in front shows that the picture is written with its own page and not with the
    // first one.
    const std::vector<ReadPage> pages = pagesIn(scan(html({pageOf({}), page})));
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_TRUE(pages[0].pictures.empty());
    ASSERT_EQ(pages[1].pictures.size(), 1u);
    const Token &img = pages[1].pictures[0];
    const QString src = img.attributes.at(QStringLiteral("src"));
    const QString prefix = QStringLiteral("data:image/png;base64,");
    ASSERT_TRUE(src.startsWith(prefix)) << src.left(40).toStdString();
    // The image is decoded again, and its size and two opposite corner pixels are compared, so a
    // flipped, scaled or recoloured picture would fail even though it is valid PNG.
    const QImage read = QImage::fromData(QByteArray::fromBase64(src.mid(prefix.size()).toLatin1()), "PNG");
    ASSERT_FALSE(read.isNull());
    EXPECT_EQ(read.size(), QSize(4, 2));
    EXPECT_EQ(read.pixelColor(0, 0), QColor(255, 0, 0));
    EXPECT_EQ(read.pixelColor(3, 1), QColor(0, 0, 255));
    EXPECT_EQ(img.attributes.count(QStringLiteral("alt")), 1u);
    const std::map<QString, QString> style = styleOf(img);
    EXPECT_EQ(style.at(QStringLiteral("width")), QStringLiteral("288.0pt"));
    EXPECT_EQ(style.at(QStringLiteral("height")), QStringLiteral("144.0pt"));
    // From the text area's top left corner, beneath the page's text.
    EXPECT_EQ(style.at(QStringLiteral("position")), QStringLiteral("absolute"));
    EXPECT_EQ(style.at(QStringLiteral("left")), QStringLiteral("72.0pt"));
    EXPECT_EQ(style.at(QStringLiteral("top")), QStringLiteral("78.0pt"));
    // Works together with the page's own z-index of 0, which makes the page a stacking context.
    // The picture is then drawn behind the page's text but not behind whatever lies under the
    // page.
    EXPECT_EQ(style.at(QStringLiteral("z-index")), QStringLiteral("-1"));
    // The page is their positioning context, and tall enough to hold them.
    EXPECT_EQ(pages[1].style.at(QStringLiteral("position")), QStringLiteral("relative"));
    EXPECT_EQ(pages[1].style.at(QStringLiteral("z-index")), QStringLiteral("0"));
    // An absolutely positioned picture adds no height to its page, so the page must reserve it:
    // 78pt down plus 144pt of picture is 222pt.
    EXPECT_EQ(pages[1].style.at(QStringLiteral("min-height")), QStringLiteral("222.0pt"));
    EXPECT_EQ(pages[1].items, (std::vector<QString>{QStringLiteral("text")}));
}

TEST(HtmlPictures, InsideABorderThePictureKeepsItsPlaceFromTheText) {
    Page page = pageOf({});
    page.border = 4;
    page.pictures.push_back(PictureOp{2880, 3000, 8640, 5880, testImage()});
    const std::vector<ReadPage> pages = pagesIn(scan(html({page})));
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(pages[0].pictures.size(), 1u);
    const std::map<QString, QString> style = styleOf(pages[0].pictures[0]);
    // Absolute positions count from inside the border but include the padding, which pushes the
    // text in by 3.6pt. The offsets grow by the same amount, 72 + 3.6 and 78 + 3.6, so the picture
    // stays where it was relative to the text.
    EXPECT_EQ(style.at(QStringLiteral("left")), QStringLiteral("75.6pt")); // 72pt and the padding
    EXPECT_EQ(style.at(QStringLiteral("top")), QStringLiteral("81.6pt"));
}

// A null image cannot be encoded, so the whole element has to be left out. An image tag without
// data would show as a broken picture.
TEST(HtmlPictures, AnEmptyImageWritesNothing) {
    Page page = pageOf({run(1440, 1700, QStringLiteral("text"))});
    page.pictures.push_back(PictureOp{2880, 3000, 8640, 5880, QImage()});
    const QString text = html({page});
    EXPECT_FALSE(text.contains(QLatin1String("<img")));
    EXPECT_FALSE(text.contains(QLatin1String("data:")));
}

TEST(HtmlPictures, AWatermarkOnEveryPageIsWrittenOnEveryPageAndTheSameEachTime) {
    const QImage image = testImage();
    std::vector<Page> pages(3, pageOf({}));
    // All the pages share one image, so the test also covers repeated use of the same picture:
    // each page must still have its own complete copy of the data.
    for (Page &page : pages) page.pictures.push_back(PictureOp{0, 0, 1440, 720, image});
    const QString text = html(pages);
    EXPECT_EQ(text, html(pages)); // deterministic
    const std::vector<ReadPage> read = pagesIn(scan(text));
    ASSERT_EQ(read.size(), 3u);
    for (const ReadPage &page : read) {
        ASSERT_EQ(page.pictures.size(), 1u);
        EXPECT_EQ(page.pictures[0].attributes.at(QStringLiteral("src")),
                  read[0].pictures[0].attributes.at(QStringLiteral("src")));
    }
}

// Every element closed, in order; void elements (meta, hr, img) never closed.
TEST(HtmlStructure, EverythingTogetherNestsProperly) {
    Page page = pageOf({run(1440, 1700, QStringLiteral("a <b>")), run(1440, 2300, QStringLiteral("c"))});
    page.ops.emplace_back(lineOp(1440, 2000, 10800, 2000));
    page.ops.emplace_back(lineOp(3000, 1500, 3000, 2500));
    page.pictures.push_back(PictureOp{1440, 1440, 4320, 2880, testImage()});
    page.header.runs = {run(1440, 900, QStringLiteral("head"))};
    page.border = 7;
    const std::vector<Token> tokens = scan(html({page, page}));
    // Names of the elements still open, innermost last. Each closing tag must match the last one,
    // and nothing may be left at the end.
    std::vector<QString> open;
    for (const Token &t : tokens) {
        if (!t.isTag || t.name == QLatin1String("!doctype")) continue;
        // A void element missing from this list would be pushed and never popped. Line breaks are
        // not listed, so a page that makes the writer produce them would need "br" added here.
        const bool isVoid =
            t.name == QLatin1String("meta") || t.name == QLatin1String("hr") || t.name == QLatin1String("img");
        if (isVoid) {
            EXPECT_FALSE(t.closing) << t.raw.toStdString();
            EXPECT_FALSE(t.raw.endsWith(QLatin1String("/>"))) << t.raw.toStdString();
            // Flow content: never inside a paragraph.
            EXPECT_TRUE(open.empty() || open.back() != QLatin1String("p")) << t.raw.toStdString();
        } else if (t.closing) {
            // Stops the test before back() is called on an empty vector when there is a closing
            // tag too many.
            ASSERT_FALSE(open.empty()) << t.raw.toStdString();
            EXPECT_EQ(open.back(), t.name);
            open.pop_back();
        } else {
            open.push_back(t.name);
        }
    }
    EXPECT_TRUE(open.empty());
    const std::vector<ReadPage> pages = pagesIn(tokens);
    ASSERT_EQ(pages.size(), 2u);
    for (const ReadPage &read : pages) {
        // The vertical line on the page must leave no trace, so there is one rule although two
        // lines were drawn. The bracketed text must come back as text and not upset the nesting.
        EXPECT_EQ(read.items,
                  (std::vector<QString>{QStringLiteral("a <b>"), QStringLiteral("-"), QStringLiteral("c")}));
        EXPECT_EQ(read.pictures.size(), 1u);
    }
}

// --- Paged HTML ----------------------------------------------------------------------------------

struct FileNameRow {
    std::string name;
    QString exportFile;
    // Counted from one, as it appears in the file name.
    int page;
    QString expected;
};

void PrintTo(const FileNameRow &row, std::ostream *out) { *out << row.name; }

class HtmlPageFileName : public ::testing::TestWithParam<FileNameRow> {};

// Only the name is computed here, so the paths need not exist and both kinds of separator can be
// tested on any system.
TEST_P(HtmlPageFileName, NumberGoesBeforeTheExtension) {
    EXPECT_EQ(pagedHtmlFileName(GetParam().exportFile, GetParam().page), GetParam().expected);
}

// The extension starts at the last dot of the file name, not of the path. In "/tmp/v1.0/doc" the
// only dot belongs to the folder, so the number goes at the end, giving "/tmp/v1.0/doc3" and not a
// changed folder.
INSTANTIATE_TEST_SUITE_P(
    Rows, HtmlPageFileName,
    ::testing::Values(
        FileNameRow{"first page windows", QStringLiteral("C:\\out\\doc.html"), 1, QStringLiteral("C:\\out\\doc1.html")},
        FileNameRow{"twelfth page unix", QStringLiteral("/tmp/out/doc.html"), 12,
                    QStringLiteral("/tmp/out/doc12.html")},
        FileNameRow{"last dot only", QStringLiteral("/tmp/a.b.html"), 2, QStringLiteral("/tmp/a.b2.html")},
        FileNameRow{"dot in folder only", QStringLiteral("/tmp/v1.0/doc"), 3, QStringLiteral("/tmp/v1.0/doc3")},
        FileNameRow{"no extension", QStringLiteral("doc"), 1, QStringLiteral("doc1")}),
    qm::tests::RowName{});

struct NavigationRow {
    std::string name;
    int page;
    int count;
    // There are four entries in each row, even when links are missing, because the bar keeps its
    // arrows on every page and only drops their targets.
    std::vector<QString> links; // first, previous, next, last; "" for no link
};

void PrintTo(const NavigationRow &row, std::ostream *out) { *out << row.name; }

class HtmlNavigationBar : public ::testing::TestWithParam<NavigationRow> {};

// The links are bare file names although the export file is given with its folder, so the exported
// pages keep working when they are moved together.
TEST_P(HtmlNavigationBar, LinksPointAtTheNeighbouringPageFiles) {
    const NavigationRow &row = GetParam();
    const QString bar = fillHtmlNavigation(defaultHtmlNavigation(HtmlNavigation::Top), QStringLiteral("/x/doc.html"),
                                           row.page, row.count);
    std::vector<QString> links;
    QString text;
    for (const Token &t : scan(bar)) {
        if (t.isTag && !t.closing && t.name == QLatin1String("a")) {
            const auto href = t.attributes.find(QStringLiteral("href"));
            // An anchor without a target is recorded as an empty string and not skipped, so the
            // position in the list still tells which of the four links it is.
            links.push_back(href == t.attributes.end() ? QString() : href->second);
        }
        if (!t.isTag) text += t.text;
    }
    EXPECT_EQ(links, row.links);
    // Four no-break spaces, the character that the scanner makes of "&nbsp;". Ordinary spaces
    // would not match, and a browser would collapse them into one.
    const QString pad = QString(4, QChar(0xA0));
    EXPECT_TRUE(text.contains(pad + QStringLiteral("Page %1 of %2").arg(row.page).arg(row.count) + pad))
        << text.toStdString();
    // A placeholder left in the bar means that the template has more of them than the filling
    // replaced.
    EXPECT_FALSE(bar.contains(QLatin1String("%s")));
    EXPECT_FALSE(bar.contains(QLatin1String("%d")));
}

// Near the ends two links may share a target: on page 2 the first and the previous page are both
// doc1.html. The row with five pages tells the next page, doc3.html, from the last, doc5.html.
INSTANTIATE_TEST_SUITE_P(
    Rows, HtmlNavigationBar,
    ::testing::Values(NavigationRow{"first of three", 1, 3, {"", "", "doc2.html", "doc3.html"}},
                      NavigationRow{"middle of three", 2, 3, {"doc1.html", "doc1.html", "doc3.html", "doc3.html"}},
                      NavigationRow{"last of three", 3, 3, {"doc1.html", "doc2.html", "", ""}},
                      NavigationRow{"second of five", 2, 5, {"doc1.html", "doc1.html", "doc3.html", "doc5.html"}},
                      NavigationRow{"only page", 1, 1, {"", "", "", ""}}),
    qm::tests::RowName{});

TEST(HtmlNavigationText, BarsFollowTheExportTemplate) {
    const QString top = defaultHtmlNavigation(HtmlNavigation::Top);
    const QString bottom = defaultHtmlNavigation(HtmlNavigation::Bottom);
    EXPECT_TRUE(top.startsWith(QLatin1String("<p style=\"background-color:#000099;")));
    EXPECT_TRUE(top.endsWith(QLatin1String("</p>")));
    // One string placeholder for each of the four links and one number each for the page and the
    // page count. fillHtmlNavigation() fills them by position, so their order in the template
    // matters as much as their number.
    EXPECT_EQ(top.count(QLatin1String("%s")), 4);
    EXPECT_EQ(top.count(QLatin1String("%d")), 2);
    // The bottom bar is the top bar with two line breaks in front.
    // EachPageGoesToItsOwnFileBetweenTheBars uses those breaks to tell that the bottom bar follows
    // the page.
    EXPECT_EQ(bottom, QStringLiteral("<br><br>") + top);
    // The arrows, in link order, as text that every font has.
    QStringList arrows;
    bool inLink = false;
    for (const Token &t : scan(fillHtmlNavigation(top, QStringLiteral("d.html"), 2, 3))) {
        if (t.isTag && t.name == QLatin1String("a")) inLink = !t.closing;
        else if (!t.isTag && inLink) arrows << t.text;
    }
    EXPECT_EQ(arrows, (QStringList{QStringLiteral("\u00ab\u00ab"), QStringLiteral("\u00ab"), QStringLiteral("\u00bb"),
                                   QStringLiteral("\u00bb\u00bb")}));
    // Valid HTML5: no <font>, every attribute with a value.
    for (const Token &t : scan(fillHtmlNavigation(top, QStringLiteral("d.html"), 2, 3))) {
        EXPECT_NE(t.name, QLatin1String("font"));
        // A middle page is used so that all four links have targets. The scanner stores an
        // attribute without a value as an empty string, which is what this would catch.
        for (const auto &[name, value] : t.attributes) EXPECT_FALSE(value.isEmpty()) << name.toStdString();
    }
}

TEST(HtmlPaged, LinkToAFileNameWithASpaceIsEncoded) {
    // One "%s": the link to the first page, present from page 2 on.
    const QString bar = fillHtmlNavigation(QStringLiteral("<a%s>n</a>"), QStringLiteral("/x/my doc.html"), 2, 2);
    const std::vector<Token> tokens = scan(bar);
    // Guards the access to the first token below, which is the anchor because the template starts
    // with it.
    ASSERT_FALSE(tokens.empty());
    ASSERT_EQ(tokens[0].attributes.count(QStringLiteral("href")), 1u) << bar.toStdString();
    // The folder is dropped, the page number goes in before the extension, and only then does the
    // name's space become %20, as a space is not allowed in a URL.
    EXPECT_EQ(tokens[0].attributes.at(QStringLiteral("href")), QStringLiteral("my%20doc1.html"));
}

TEST(HtmlPaged, EachPageGoesToItsOwnFileBetweenTheBars) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString exportFile = dir.filePath(QStringLiteral("doc.html"));
    HtmlOptions options;
    // With paging on, the same call that otherwise writes a single document makes one file per
    // page, next to the file that was named.
    options.paged = true;
    const auto written =
        writeHtml({pageOf({run(1440, 1700, QStringLiteral("one"))}), pageOf({run(1440, 1700, QStringLiteral("two"))}),
                   pageOf({run(1440, 1700, QStringLiteral("three"))})},
                  exportFile, options);
    ASSERT_TRUE(written) << written.error().message;
    // Three pages must give exactly the files 1 to 3, so a fourth would mean that the page count
    // is off by one.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("doc4.html"))));
    // The file the user named is the way in: it leads to the first page.
    bool linksFirstPage = false;
    for (const Token &t : scan(readFile(exportFile)))
        if (t.isTag && t.name == QLatin1String("a") && t.attributes.count(QStringLiteral("href")) &&
            t.attributes.at(QStringLiteral("href")) == QLatin1String("doc1.html"))
            linksFirstPage = true;
    EXPECT_TRUE(linksFirstPage);
    const QStringList expected = {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")};
    // Counts from one to match the file names, so the expected text is found at n - 1.
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        const QString text = readFile(dir.filePath(QStringLiteral("doc%1.html").arg(n)));
        // An empty text means that the file is missing or could not be read. Stopping here gives a
        // clearer failure than the empty token list would.
        ASSERT_FALSE(text.isEmpty());
        const std::vector<Token> tokens = scan(text);
        const auto pages = paragraphsIn(tokens, QStringLiteral("page"));
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_EQ(pages[0][0].text(), expected[n - 1]);
        // Token positions of the two bars' page texts and of the page itself.
        std::vector<std::size_t> bars;
        // Stays without a value if no token equals the page's text exactly, which is checked
        // before the positions are compared.
        std::optional<std::size_t> body;
        // Keeps the last break found. Were the bottom bar written without its breaks, this would
        // stay at zero or point before the page, and the final comparison would fail.
        std::size_t lastBreak = 0;
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            if (!tokens[i].isTag && tokens[i].text.contains(QStringLiteral("Page %1 of 3").arg(n))) bars.push_back(i);
            if (!tokens[i].isTag && tokens[i].text == expected[n - 1]) body = i;
            if (tokens[i].isTag && tokens[i].name == QLatin1String("br")) lastBreak = i;
        }
        // Both bars name the page and the count, so two matches are expected. The check comes
        // first because the comparisons below index the vector.
        ASSERT_EQ(bars.size(), 2u);
        ASSERT_TRUE(body.has_value());
        EXPECT_LT(bars[0], *body);
        EXPECT_GT(bars[1], *body);
        EXPECT_GT(lastBreak, *body); // the bottom bar's line breaks come after the page
    }
}

// The bars are filled in by default, so they have to be cleared explicitly. There are two pages,
// so a bar that was still written would contain a working link to the next one.
TEST(HtmlPaged, EmptyBarsAreLeftOut) {
    HtmlOptions options;
    options.paged = true;
    options.navigationTop.clear();
    options.navigationBottom.clear();
    std::ostringstream out;
    writeHtmlPage({pageOf({run(1440, 1700, QStringLiteral("x"))}), pageOf({})}, 0, QStringLiteral("/x/doc.html"), out,
                  options);
    for (const Token &t : scan(QString::fromStdString(out.str())))
        EXPECT_FALSE(t.isTag && (t.name == QLatin1String("a") || t.name == QLatin1String("font")));
}

TEST(HtmlFile, UnwritablePathReportsFailure) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The folder "missing" is never created inside the temporary one, so opening the file fails on
    // every platform without relying on permissions.
    const auto written = writeHtml({pageOf({})}, dir.filePath(QStringLiteral("missing/doc.html")));
    // Must hold before the error is read, since a successful result has no message to look at.
    ASSERT_FALSE(written);
    EXPECT_FALSE(written.error().message.empty());
}

} // namespace
} // namespace qm::surface
