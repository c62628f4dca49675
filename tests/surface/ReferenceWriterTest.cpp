// The web reference read back from a small page model laid out as the document run lays out a
// chapter: headings and members found by their targets, printed wraps undone, the printed page's
// furniture left behind, kinds taken from the index, and what refers to each type.

#include <qm/surface/ReferenceWriter.h>
#include "SurfaceTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>
#include <map>
#include <set>
#include <sstream>

namespace qm::surface {
namespace {

using testing::run;

// An Rgb holds red in its lowest byte, so 0x0000FF is pure red and 0x800000 is a half-strength
// blue. The stylesheet's #rrggbb has the opposite order.
constexpr Rgb Red = 0x0000FF;
constexpr Rgb Navy = 0x800000;

// A page written line by line, as the engine writes a chapter.
class ChapterPage {
public:
    // `link` is the key of the target the token leads to, written without a leading '#'. An empty
    // one leaves the run without a link.
    struct Token {
        QString text;
        Rgb color = 0;
        QString link = {};
    };
    // One line of tokens side by side; the first carries `targets` (key, title, level).
    ChapterPage &line(std::vector<Token> tokens, std::vector<NavTarget> targets = {}, LineJoin join = LineJoin::None) {
        double x = 1440;
        for (std::size_t i = 0; i < tokens.size(); ++i) {
            TextRun r = run(x, y_, tokens[i].text, {}, tokens[i].color);
            r.link = tokens[i].link;
            if (i == 0) {
                // The join belongs to the line, so its first run carries it; the runs after it
                // keep the default.
                r.joinsPrevious = join;
                if (!targets.empty()) {
                    // A run refers to its targets by position in the page's shared list. The index
                    // must be taken before the targets are appended: with three already there, two
                    // new ones give firstTarget 3 and targetCount 2.
                    r.firstTarget = static_cast<std::int32_t>(page_.targets.size());
                    // The count is narrowed to eight bits, so a line can carry at most 255
                    // targets.
                    r.targetCount = static_cast<std::uint8_t>(targets.size());
                    for (NavTarget &target : targets) page_.targets.push_back(target);
                }
            }
            // Runs touch without a gap, at 100 twips a character: "Property Get" starts at 1440
            // and is 1200 wide, so the next token starts at 2640. Spaces therefore have to be part
            // of the token texts.
            x += r.width;
            page_.ops.emplace_back(std::move(r));
        }
        // The next baseline lies 240 twips lower. A run's top is 200 above its baseline, which
        // leaves 40 between two lines.
        y_ += 240;
        return *this;
    }
    ChapterPage &text(const QString &text, std::vector<NavTarget> targets = {}) { return line({{text}}, targets); }
    ChapterPage &blank() {
        // A blank line goes into a list of its own and not among the drawing operations, but it
        // still takes up 240 twips, so the lines below it move down as on a printed page.
        page_.blankLines.push_back(run(1440, y_, QString()));
        y_ += 240;
        return *this;
    }
    // A row of the index's table: its cells at the header's columns.
    ChapterPage &cells(const std::vector<QString> &texts, const QString &link = {}) {
        // Cells are separate runs on one baseline, told apart by their x alone. The row ends after
        // four cells because there are four column positions; further texts would be dropped.
        const double columns[] = {1440, 2440, 5440, 7440};
        for (std::size_t i = 0; i < texts.size() && i < 4; ++i) {
            TextRun r = run(columns[i], y_, texts[i]);
            // The link is repeated on each cell of the row. The header row passes none, which
            // leaves its cells unlinked.
            r.link = link;
            page_.ops.emplace_back(std::move(r));
        }
        y_ += 240;
        return *this;
    }
    // Returns a copy, so the caller can add a header to its page without changing the builder.
    Page page() const { return page_; }

private:
    Page page_;
    double y_ = 1700;
};

// The level tells what the target is: 1 for a library, 2 for a chapter, 3 for a type and 0 for a
// member. Keys are paths, so a member's key starts with the key of its type.
NavTarget target(const char *key, const char *title, int level) {
    return NavTarget{QString::fromLatin1(key), QString::fromLatin1(title), level};
}

// A library with a class, two interfaces and an index, and the contents after it.
std::vector<Page> chapter() {
    // Some headings carry two targets on one line: "Class Name: Album" opens both the Classes
    // chapter and the type Album. The linked names matter to the cross-reference test: IPicture
    // stands after the closing "As" in Cover, but between the parentheses in Add.
    ChapterPage page;
    page.text(QStringLiteral("Name: Lib (1.0)"), {target("Lib-1.0", "Lib (1.0)", 1)})
        .blank()
        .text(QStringLiteral("Class Name: Album"),
              {target("Lib-1.0/classes", "Classes", 2), target("Lib-1.0/classes/Album", "Album", 3)})
        .line({{QStringLiteral("Implements: ")},
               {QStringLiteral("IAlbum"), 0, QStringLiteral("Lib-1.0/interfaces/IAlbum")}})
        .text(QStringLiteral("Properties"))
        .blank()
        .text(QStringLiteral("Cover"), {target("Lib-1.0/classes/Album/Cover", "Cover", 0)})
        .text(QStringLiteral("The picture shown first"))
        .line({{QStringLiteral("Property Get"), Red},
               {QStringLiteral(" Cover "), Navy},
               {QStringLiteral("As"), Red},
               {QStringLiteral(" ")},
               {QStringLiteral("IPicture"), 0, QStringLiteral("Lib-1.0/interfaces/IPicture")}})
        .blank()
        .text(QStringLiteral("Add"), {target("Lib-1.0/classes/Album/Add", "Add", 0)})
        // A declaration the page wrapped: its second line begins with the continuation mark.
        .line({{QStringLiteral("Function"), Red},
               {QStringLiteral(" Add (ByVal item "), Navy},
               {QStringLiteral("As"), Red}})
        .line({{QString(QChar(ContinuationMark))},
               {QStringLiteral("IPicture"), 0, QStringLiteral("Lib-1.0/interfaces/IPicture")},
               {QStringLiteral(") As Long")}},
              {}, LineJoin::Space)
        .blank()
        .text(QStringLiteral("Interface Name: IAlbum"),
              {target("Lib-1.0/interfaces", "Interfaces", 2), target("Lib-1.0/interfaces/IAlbum", "IAlbum", 3)})
        .blank()
        .text(QStringLiteral("Interface Name: IPicture"), {target("Lib-1.0/interfaces/IPicture", "IPicture", 3)})
        .blank()
        .text(QStringLiteral("Index"), {target("Lib-1.0/index", "Index", 2)})
        .cells({QStringLiteral("Page #"), QStringLiteral("Name"), QStringLiteral("Type"), QStringLiteral("Class")})
        .cells({QStringLiteral("2"), QStringLiteral("Add"), QStringLiteral("Method"), QStringLiteral("Album")},
               QStringLiteral("Lib-1.0/classes/Album/Add"))
        .cells({QStringLiteral("2"), QStringLiteral("Cover"), QStringLiteral("Property"), QStringLiteral("Album")},
               QStringLiteral("Lib-1.0/classes/Album/Cover"))
        .blank()
        .text(QStringLiteral("Table of Contents"), {target("contents", "Table of Contents", 1)})
        .text(QStringLiteral("Lib (1.0) . . . . . . 1"));
    Page printed = page.page();
    // The running header is kept in `header`, apart from the page's operations. It is set both as
    // text and as a run, and the furniture test looks for its words in the output.
    printed.header.text = QStringLiteral("Running header|Album");
    printed.header.runs.push_back(run(1440, 900, QStringLiteral("Running header")));
    return {printed};
}

// Writes the pages as one HTML document and returns it as bytes, which the tests search as plain
// text.
std::string reference(const std::vector<Page> &pages) {
    std::ostringstream out;
    writeReference(pages, out, ReferenceOptions{QStringLiteral("Lib")});
    return out.str();
}

// The text of the element whose start tag holds `startTag`, tags removed and entities decoded.
QString elementText(const std::string &html, const std::string &startTag, const std::string &endTag) {
    const std::size_t at = html.find(startTag);
    // A start tag that isn't found gives a text that no row expects, so the comparison fails with
    // a readable value instead of substr throwing.
    if (at == std::string::npos) return QStringLiteral("<missing>");
    // The text begins after the first '>' at or behind the match, so `startTag` may be just a part
    // of a tag. For the h4 row that '>' closes the tag with the id; the h4's own tag is then
    // removed with the others.
    const std::size_t open = html.find('>', at);
    const std::size_t end = html.find(endTag, open);
    QString text = QString::fromStdString(html.substr(open + 1, end - open - 1));
    // Nothing is put in place of a tag or a line feed, so neighbouring elements run together: a
    // name and its description read "CoverThe picture shown first".
    text.remove(QRegularExpression(QStringLiteral("<[^>]*>|\n")));
    // The ampersand has to be decoded last. The other way round, "&amp;gt;" would first become
    // "&gt;" and then ">", though it stands for the text "&gt;".
    return text.replace(QLatin1String("&gt;"), QLatin1String(">")).replace(QLatin1String("&amp;"), QLatin1String("&"));
}

TEST(Reference, HeadingsMembersAndDeclarationsComeFromTheTargets) {
    const std::string html = reference(chapter());
    struct Row {
        const char *name;
        std::string startTag;
        std::string endTag;
        QString text;
    };
    // The '#' that ends the library, chapter and type headings is text the writer puts after the
    // title. The printed "Name: " and "Class Name: " don't appear, since the heading text comes
    // from the target's title. Rows with the same id differ in their end tag, and so in how far
    // into the member they read.
    const Row rows[] = {
        {"a library is the h1", "<h1 id=\"Lib-1.0\"", "</h1>", QStringLiteral("Lib (1.0)#")},
        {"a chapter that begins with its first type is an h2 of its own", "<h2 id=\"Lib-1.0/classes\"", "</h2>",
         QStringLiteral("Classes#")},
        {"a type is an h3 with its kind", "<h3 id=\"Lib-1.0/classes/Album\"", "</h3>", QStringLiteral("ClassAlbum#")},
        {"a member's name is its h4", "id=\"Lib-1.0/classes/Album/Cover\"><h4", "</h4>", QStringLiteral("Cover")},
        {"the line after the name describes it", "id=\"Lib-1.0/classes/Album/Cover\"", "</p>",
         QStringLiteral("CoverThe picture shown first")},
        {"the last line is the declaration", "id=\"Lib-1.0/classes/Album/Cover\"", "</pre>",
         QStringLiteral("CoverThe picture shown firstProperty Get Cover As IPicture")},
        {"a wrapped declaration is one line again, without its mark", "id=\"Lib-1.0/classes/Album/Add\"", "</pre>",
         QStringLiteral("AddFunction Add (ByVal item As IPicture) As Long")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(elementText(html, row.startTag, row.endTag).toStdString(), row.text.toStdString());
    }
}

TEST(Reference, ThePrintedPagesFurnitureIsLeftBehind) {
    const std::string html = reference(chapter());
    for (const char *printed : {"Running header", "Table of Contents", "Page #", ". . .", "\u00bb"}) {
        SCOPED_TRACE(printed);
        EXPECT_EQ(html.find(printed), std::string::npos);
    }
    // The contents come first, before the library, and lead to its types.
    const std::size_t contents = html.find("<nav class=contents");
    // If the contents are missing, find gives npos, the largest size_t, and the comparison fails
    // as well.
    EXPECT_LT(contents, html.find("<h1 id=\"Lib-1.0\""));
    EXPECT_NE(html.find("<a href=\"#Lib-1.0/interfaces/IPicture\">IPicture</a>", contents), std::string::npos);
}

TEST(Reference, TheSearchIndexTakesEachMembersKindFromTheIndex) {
    const std::string html = reference(chapter());
    const std::size_t at = html.find("id=\"qm-index\">");
    ASSERT_NE(at, std::string::npos);
    // Cuts out the search index alone, from its id to the end of its script element, so that the
    // same names elsewhere on the page can't satisfy the checks.
    const std::string index = html.substr(at, html.find("</script>", at) - at);
    // The kinds are listed in the order the types and members first use them. "Property" and
    // "Method" are the words of the index table's Type column; the declarations say "Property Get"
    // and "Function".
    EXPECT_NE(index.find("\"k\":[\"Class\",\"Property\",\"Method\",\"Interface\"]"), std::string::npos) << index;
    // The number beside a member is a position in the list of kinds: Cover's 1 is "Property" and
    // Add's 2 is "Method".
    EXPECT_NE(index.find("[\"Lib-1.0/classes/Album\",\"Album\",0,0,[[\"Cover\",1],[\"Add\",2]]]"), std::string::npos)
        << index;
}

TEST(Reference, EachTypeListsWhatRefersToIt) {
    const std::string html = reference(chapter());
    const auto section = [&](const std::string &key) {
        // A type's part of the page runs from its h3 to the next closing section tag, so a
        // reference listed under another type isn't counted for this one.
        const std::size_t at = html.find("<h3 id=\"" + key + "\"");
        return at == std::string::npos ? std::string() : html.substr(at, html.find("</section>", at) - at);
    };
    const std::string picture = section("Lib-1.0/interfaces/IPicture");
    EXPECT_NE(picture.find("<dt>Returned by</dt><dd><a href=\"#Lib-1.0/classes/Album/Cover\">Album.Cover</a></dd>"),
              std::string::npos)
        << picture;
    // Add's link to IPicture stands on the wrapped second line of its declaration, so this entry
    // also needs the two lines to be joined before parameters are told from the result.
    EXPECT_NE(picture.find("<dt>Parameter of</dt><dd><a href=\"#Lib-1.0/classes/Album/Add\">Album.Add</a></dd>"),
              std::string::npos)
        << picture;
    EXPECT_NE(section("Lib-1.0/interfaces/IAlbum")
                  .find("<dt>Implemented by</dt><dd><a href=\"#Lib-1.0/classes/Album\">Album</a></dd>"),
              std::string::npos);
    // Nothing in the chapter refers to Album, and such a type gets no list at all rather than an
    // empty one.
    EXPECT_EQ(section("Lib-1.0/classes/Album").find("<dl class=xref>"), std::string::npos);
}

double luminance(unsigned rgb) {
    double sum = 0;
    const double weights[] = {0.0722, 0.7152, 0.2126}; // blue, green, red as #rrggbb reads backwards
    for (int i = 0; i < 3; ++i) {
        // Takes one channel at a time, starting with the lowest byte, and scales it to 0 to 1. The
        // next line undoes the sRGB curve, so white sums to 1, black to 0 and 0xff0000 to 0.2126.
        const double c = static_cast<double>((rgb >> (8 * i)) & 0xFFu) / 255.0;
        sum += weights[i] * (c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
    }
    return sum;
}

// The order of the arguments doesn't matter, since the lighter colour is divided by the darker.
// The 0.05 keeps the divisor above zero for black. Red on white gives 1.05 / 0.2626, about 4.0;
// equal colours give 1.
double contrast(unsigned a, unsigned b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(Reference, EveryCategoryColourIsReadableInBothThemes) {
    // Red on white is 4.0:1 and navy on a dark page far less: both must be moved.
    const std::string html = reference(chapter());
    // Rules before this offset are tested as light and those after it as dark. The offset counts
    // bytes while the matches below count QString characters, so the two agree as long as the text
    // in front is ASCII.
    const std::size_t dark = html.rfind("@media screen and (prefers-color-scheme:dark){\n");
    ASSERT_NE(dark, std::string::npos);
    const QString css = QString::fromStdString(html.substr(0, html.find("</style>")));
    // Takes the numbered category classes and the rules for paragraphs, declarations and member
    // names. The [^}]* keeps a match inside one rule, and the colour must be written as six
    // lower-case hex digits.
    const QRegularExpression rule(QStringLiteral("(?:\\.c\\d+|main p,main pre,main h4)\\{[^}]*color:#([0-9a-f]{6})"));
    int checked = 0;
    for (auto match = rule.globalMatch(css); match.hasNext();) {
        const auto found = match.next();
        const bool inDark = static_cast<std::size_t>(found.capturedStart()) > dark;
        const unsigned color = found.captured(1).toUInt(nullptr, 16);
        // Each colour has to reach 4.5:1, the WCAG AA ratio for normal text, on both backgrounds
        // of its theme.
        for (const unsigned background :
             inDark ? std::vector<unsigned>{0x1a1d22, 0x23272e} : std::vector<unsigned>{0xffffff, 0xf3f4f6}) {
            SCOPED_TRACE(found.captured(0).toStdString());
            EXPECT_GE(contrast(color, background), 4.5);
        }
        ++checked;
    }
    // Without a lower limit the test would pass if the pattern no longer matched any rule.
    EXPECT_GE(checked, 6);
}

TEST(ReferenceSite, APageForTheRootTheLibraryAndEachTypeAllLinkedRelatively) {
    std::map<std::string, std::string> files;
    for (SiteFile &file : referenceSite(chapter())) files.emplace(file.path, std::move(file.text));
    for (const char *path :
         {"index.html", "Lib-1.0.html", "Lib-1.0/classes/Album.html", "Lib-1.0/interfaces/IAlbum.html",
          "Lib-1.0/interfaces/IPicture.html", "reference.css", "reference.js", "search-index.js"})
        EXPECT_EQ(files.count(path), 1u) << path;
    // One root page, one library page, three type pages and three shared files; a further file
    // would fail here.
    EXPECT_EQ(files.size(), 8u);
    // Every link and every shared file leads from its page to a file of the site and an id in it.
    const QRegularExpression link(QStringLiteral("(?:href|src)=\"([^\"]*)\""));
    // The quote is optional because the pages also hold unquoted ids such as `id=top`.
    const QRegularExpression id(QStringLiteral("id=\"?([^\" >]*)"));
    // The ids of the whole site are gathered before any link is followed, since a page may link to
    // one that comes later in the map.
    std::map<std::string, std::set<QString>> ids;
    for (const auto &[path, text] : files)
        for (auto match = id.globalMatch(QString::fromStdString(text)); match.hasNext();)
            ids[path].insert(match.next().captured(1));
    int links = 0;
    for (const auto &[path, text] : files) {
        if (!path.ends_with(".html")) continue;
        // Links are resolved against the folder of the page they stand on, which is "." for
        // index.html. From Lib-1.0/classes, "../../Lib-1.0/interfaces/IPicture.html" is cleaned to
        // "Lib-1.0/interfaces/IPicture.html", a key of `files`.
        const QString folder = QFileInfo(QString::fromStdString(path)).path();
        for (auto match = link.globalMatch(QString::fromStdString(text)); match.hasNext();) {
            const QString href = match.next().captured(1);
            SCOPED_TRACE(path + " -> " + href.toStdString());
            // Splits at the first '#'. An empty file part is a link within the same page, and an
            // empty fragment leads to the page as a whole.
            const QString file = href.section(u'#', 0, 0), fragment = href.section(u'#', 1);
            EXPECT_FALSE(href.startsWith(u'/') || href.contains(QLatin1String("://")));
            const std::string target = file.isEmpty() ? path : QDir::cleanPath(folder + u'/' + file).toStdString();
            ASSERT_EQ(files.count(target), 1u);
            if (!fragment.isEmpty()) {
                EXPECT_EQ(ids[target].count(fragment), 1u);
            }
            ++links;
        }
    }
    // Makes sure that the pattern found links, as the checks in the loop hold trivially when there
    // are none.
    EXPECT_GT(links, 20);
    // A type's page has its own type and members, and links to the others' pages.
    const std::string &album = files["Lib-1.0/classes/Album.html"];
    EXPECT_NE(album.find("id=\"Lib-1.0/classes/Album/Cover\""), std::string::npos);
    EXPECT_NE(album.find("href=\"../../Lib-1.0/interfaces/IPicture.html\""), std::string::npos);
    EXPECT_EQ(album.find("id=\"Lib-1.0/interfaces/IPicture\""), std::string::npos);
}

TEST(ReferenceSite, AFileWhereTheFolderShouldBeIsReported) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("site"));
    // Opening for writing creates an empty file, and the temporary QFile closes it at the end of
    // the statement. The path then exists but can't serve as a folder.
    QFile(file).open(QIODevice::WriteOnly);
    const auto written = writeReferenceSite(chapter(), file);
    ASSERT_FALSE(written);
    EXPECT_NE(written.error().message.find("is a file, not a folder"), std::string::npos);
    // Neither "new" nor "new/site" exists yet, so the writer has to create the whole path, and
    // below it the folders of the library.
    const auto made = writeReferenceSite(chapter(), dir.filePath(QStringLiteral("new/site")));
    ASSERT_TRUE(made) << made.error().message;
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("new/site/Lib-1.0/classes/Album.html"))));
}

TEST(Reference, ADocumentWithoutLibrariesIsStillAPageWithItsSearch) {
    // One input has no pages at all, the other a page whose text carries no target. Text alone
    // makes no heading, so both give the same empty search index.
    for (const std::vector<Page> &pages :
         {std::vector<Page>{}, std::vector<Page>{ChapterPage().text(QStringLiteral("Cover")).page()}}) {
        const std::string html = reference(pages);
        EXPECT_NE(html.find("<main id=top>"), std::string::npos);
        EXPECT_NE(html.find("{\"k\":[],\"l\":[],\"c\":[],\"t\":[]}"), std::string::npos);
        // The closing tag with its line feed is eight characters long, so this position means that
        // nothing follows it.
        EXPECT_EQ(html.rfind("</html>\n"), html.size() - 8);
    }
    EXPECT_EQ(referenceSite({}).size(), 4u); // the root page and the shared files
}

TEST(Reference, NamesThatLookLikeMarkupStayText) {
    ChapterPage page;
    // The title is that of a level 1 target, so it reaches both the heading and the search index
    // inside a script element.
    page.text(QStringLiteral("Name: <b>"), {target("x", "</script><b>", 1)});
    const std::string html = reference({page.page()});
    EXPECT_EQ(html.find("<b>"), std::string::npos);
    EXPECT_EQ(html.find("</script><b>"), std::string::npos);
    // In the search data '<' is written as a JSON escape. The script in the page still reads the
    // same title, while the HTML parser sees no closing script tag in it.
    EXPECT_NE(html.find("\\u003c/script>\\u003cb>"), std::string::npos);
}

} // namespace
} // namespace qm::surface
