/*
 * Writes the reference as HTML, either one file that carries its style, script and search index,
 * or a site with a root page, a page for each library and type, and shared files beside them. Both
 * ways read the pages into blocks and places, take the commonest font and colour as the body's,
 * and let PageWriter turn ranges of blocks into markup. Writing text also collects the style
 * classes, so the style sheet is produced after the last block. Where a link leads depends on the
 * target's page, which SitePlan finds by climbing from a place to its parents.
 */
#include <qm/surface/ReferenceWriter.h>

#include <qm/AtomicFile.h>
#include <qm/surface/HtmlWriter.h>

#include "OutputFile.h"
#include "ReferenceContent.h"
#include "ReferenceScript.h"
#include "ReferenceSearchIndex.h"
#include "ReferenceStyle.h"

#include <QUrl>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <ostream>

namespace qm::surface {

using namespace reference;

namespace {

constexpr const char *StyleFile = "reference.css";
constexpr const char *ScriptFile = "reference.js";
constexpr const char *IndexFile = "search-index.js";

std::string escaped(const QString &text) { return htmlEscape(text); }

// A key in an id or after "#": the characters a fragment may not hold percent-encoded.
std::string fragment(const QString &key) {
    // Ids and links go through the same encoding, so they match letter for letter. The slash is
    // left alone, as a key is also the path of a page: "a b/c" becomes "a%20b/c".
    return htmlEscape(QString::fromLatin1(QUrl::toPercentEncoding(key, "/~.-_")));
}

// The font and colour most of the document's text has: the body's, which needs no class.
const TextRun *commonestStyle(const Content &content) {
    std::vector<std::pair<const TextRun *, std::size_t>> counts;
    for (const Block &block : content.blocks)
        for (const Paragraph &paragraph : block.paragraphs)
            for (const Piece &piece : paragraph.pieces) {
                auto found = std::find_if(counts.begin(), counts.end(), [&](const auto &entry) {
                    return entry.first->font == piece.style->font && entry.first->color == piece.style->color;
                });
                // Insertion may move the vector, so `found` is set anew. The weight is the length
                // of the text, not the number of pieces.
                if (found == counts.end()) found = counts.insert(counts.end(), {piece.style, 0});
                found->second += static_cast<std::size_t>(piece.text.size());
            }
    // Of equals the first one met wins. Without any pieces there is no style to choose, and null
    // tells the callers to leave setBody out.
    const auto most = std::max_element(counts.begin(), counts.end(),
                                       [](const auto &a, const auto &b) { return a.second < b.second; });
    return most == counts.end() ? nullptr : most->first;
}

// Where each place is read: the key of the page that holds it in a site (its type's, else its
// library's), "" for the site's root page.
class SitePlan {
public:
    explicit SitePlan(const Content &content) : content_(content) {}
    // Climbs from the place itself: a member (level 0) ends at its type, a chapter (2) at its
    // library, and a type or library is its own page.
    QString pageOf(const Place &place) const {
        const Place *at = &place;
        while (at) {
            if (at->target->level == 3 || at->target->level == 1) return at->target->key;
            at = at->parent >= 0 ? &content_.places[static_cast<std::size_t>(at->parent)] : nullptr;
        }
        return {};
    }

private:
    const Content &content_;
};

// The way from a page back to the site's folder: one "../" for each folder of its key.
std::string rootOf(const QString &pageKey) {
    // The key "a/b/T" is the page a/b/T.html, two folders down, and gives "../../"; a key without
    // a slash gives an empty string.
    std::string root;
    for (const QChar c : pageKey)
        if (c == u'/') root += "../";
    return root;
}

// Builds the text of one page in out_. The CategoryStyles is shared by all pages of a site and
// grows as they are written, so the class names fit the one style sheet. It and the Content are
// borrowed and have to outlive the writer.
class PageWriter {
public:
    // root_ is made from the member pageKey_, as the parameter has been moved from by then; this
    // relies on pageKey_ being declared before root_.
    PageWriter(const Content &content, CategoryStyles &styles, bool site, QString pageKey)
        : content_(content), styles_(styles), site_(site), plan_(content), pageKey_(std::move(pageKey)),
          root_(rootOf(pageKey_)) {}

    std::string &out() { return out_; }

    // Where a link to `key` leads from this page; "" when the key is no place of the content.
    std::string href(const QString &key) const {
        const Place *place = content_.find(key);
        // A place without a block is treated like an unknown key; pieces and references write
        // plain text when the result is empty.
        if (!place || place->block < 0) return {};
        if (!site_) return "#" + fragment(key);
        const QString page = plan_.pageOf(*place);
        if (page == pageKey_) return "#" + fragment(key);
        // From the page "L/T" a link to the type "L/U" is "../L/U.html", and one to its member
        // "L/U/m" is "../L/U.html#L/U/m": a target that is a whole page needs no fragment.
        return pageFile(page) + (page == key ? std::string() : "#" + fragment(key));
    }
    std::string pageFile(const QString &page) const {
        return root_ + (page.isEmpty() ? std::string("index") : fragment(page)) + ".html";
    }

    // `base` is the class the enclosing element already carries: pieces of that class, or of the
    // body's style, get no span. The link goes outside the span, so the tags nest.
    void pieces(const Paragraph &paragraph, const std::string &base) {
        for (const Piece &piece : paragraph.pieces) {
            const std::string link = piece.link.isEmpty() ? std::string() : href(piece.link);
            // A reference into the style list, good only until the next new style is added; this
            // is why baseClass returns a copy for `base`.
            const std::string &cls = styles_.classOf(*piece.style);
            const bool span = cls != base && !cls.empty();
            if (!link.empty()) out_ += "<a href=\"" + link + "\">";
            if (span) out_ += "<span class=" + cls + ">";
            out_ += escaped(piece.text);
            if (span) out_ += "</span>";
            if (!link.empty()) out_ += "</a>";
        }
    }
    // The class the paragraph's element carries: that of its first piece.
    std::string baseClass(const Paragraph &paragraph) {
        return paragraph.pieces.empty() ? std::string() : styles_.classOf(*paragraph.pieces.front().style);
    }
    static std::string classAttribute(const std::string &cls) { return cls.empty() ? std::string() : " class=" + cls; }

    void permalink(const QString &key) {
        out_ += "<a class=p href=\"#" + fragment(key) + "\" title=\"Permalink\">#</a>";
    }

    // `own` lends only its class; the text is the place's title. Null, for a block without
    // paragraphs, leaves the class out.
    void heading(const char *element, const Place &place, const Paragraph *own, bool label) {
        const std::string cls = own ? baseClass(*own) : std::string();
        out_ += std::string("<") + element + " id=\"" + fragment(place.target->key) + '"' + classAttribute(cls) + '>';
        if (label) out_ += "<span class=kind>" + escaped(place.kind) + "</span>";
        out_ += escaped(place.target->title);
        permalink(place.target->key);
        out_ += std::string("</") + element + ">\n";
    }

    void paragraph(const Paragraph &paragraph) {
        const std::string cls = baseClass(paragraph);
        out_ += "<p" + classAttribute(cls) + '>';
        pieces(paragraph, cls);
        out_ += "</p>\n";
    }

    // Consecutive lines share one pre element: the first call opens it, later ones put a line
    // break in front, and it stays open until endCode. Other markup has to wait for that call, or
    // it lands inside the code.
    void codeLine(const Paragraph &paragraph, const QString &id) {
        if (!code_) out_ += "<pre class=code><code>";
        else out_ += '\n';
        code_ = true;
        if (!id.isEmpty()) out_ += "<span id=\"" + fragment(id) + "\">";
        pieces(paragraph, {});
        if (!id.isEmpty()) out_ += "</span>";
    }
    void endCode() {
        if (code_) out_ += "</code></pre>\n";
        code_ = false;
    }

    // The first paragraph is the heading, the last the code block, and those between are text. Of
    // four, 0 is the heading, 1 and 2 are text and 3 is code; a single one is a heading only.
    void member(const Block &block) {
        const Place &place = content_.places[static_cast<std::size_t>(block.place)];
        const std::vector<Paragraph> &paragraphs = block.paragraphs;
        out_ += "<div class=m id=\"" + fragment(place.target->key) + "\">";
        const std::string cls = paragraphs.empty() ? std::string() : baseClass(paragraphs.front());
        out_ += "<h4" + classAttribute(cls) + '>';
        if (paragraphs.empty()) out_ += escaped(place.target->title);
        else pieces(paragraphs.front(), cls);
        // The member's "#" is the style sheet's and leads to its address by the script: written
        // out, one for each of tens of thousands of members would make a large library's file a
        // third larger.
        out_ += "</h4>\n";
        // Compared as i + 1 because the size less one would wrap round for an empty list.
        for (std::size_t i = 1; i + 1 < paragraphs.size(); ++i) paragraph(paragraphs[i]);
        if (paragraphs.size() > 1) {
            out_ += "<pre class=d><code>";
            pieces(paragraphs.back(), {});
            out_ += "</code></pre>";
        }
        out_ += "</div>\n";
    }

    void references(int typePlace) {
        const auto found = content_.references.find(typePlace);
        if (found == content_.references.end()) return;
        const CrossReferences &refs = found->second;
        const std::pair<const char *, const std::vector<int> *> lists[] = {{"Implemented by", &refs.implementedBy},
                                                                           {"Returned by", &refs.returnedBy},
                                                                           {"Parameter of", &refs.parameterOf}};
        out_ += "<dl class=xref>";
        for (const auto &[title, list] : lists) {
            if (list->empty()) continue;
            out_ += std::string("<dt>") + title + "</dt><dd>";
            bool first = true;
            for (const int index : *list) {
                const Place &place = content_.places[static_cast<std::size_t>(index)];
                QString name = place.target->title;
                // A member's title alone does not say whose it is, so its type's title goes in
                // front, as in "Type.member".
                if (place.target->level == 0 && place.parent >= 0)
                    name = content_.places[static_cast<std::size_t>(place.parent)].target->title + u'.' + name;
                out_ += first ? "" : ", ";
                first = false;
                const std::string link = href(place.target->key);
                out_ += link.empty() ? escaped(name) : "<a href=\"" + link + "\">" + escaped(name) + "</a>";
            }
            out_ += "</dd>";
        }
        out_ += "</dl>\n";
    }

    void index(const Block &block) {
        const Place &place = content_.places[static_cast<std::size_t>(block.place)];
        heading("h2", place, block.paragraphs.empty() ? nullptr : &block.paragraphs.front(), false);
        // Its rows are the search index's, sorted by the script: written out, tens of thousands
        // of rows would double the size of a large library's file.
        const Place *library = place.parent >= 0 ? &content_.places[static_cast<std::size_t>(place.parent)] : nullptr;
        out_ += "<table class=index data-library=\"" + (library ? escaped(library->target->key) : std::string()) +
                "\"><thead><tr><th>Name<th>Kind<th>Container</thead><tbody>\n";
        out_ += "</tbody></table>\n<noscript><p>The index is made by the page's script; the contents lead to "
                "every type.</p></noscript>\n";
    }

    // The contents: libraries, their chapters and types as links, no page numbers.
    void contents() {
        out_ += "<nav class=contents aria-label=Contents>\n<h2>Contents</h2>\n";
        int current = 0; // lists open; every item but the last of each stays open for its own list
        for (const Place &place : content_.places) {
            const int depth = place.target->level;
            if (place.block < 0 || depth < 1 || depth > 3) continue;
            if (depth > current) {
                for (; current < depth; ++current) out_ += "<ul>";
            } else {
                // The item before is complete, and each level climbed also ends a list and the
                // item that holds it: a library after a type (3 to 1) ends one item, then twice a
                // list with its item.
                out_ += "</li>";
                for (; current > depth; --current) out_ += "</ul></li>";
            }
            out_ += "\n<li><a href=\"" + href(place.target->key) + "\">" + escaped(place.target->title) + "</a>";
        }
        // Ends what is still open in the same way. The outermost list lies in no item, so it is
        // closed alone; without entries nothing was opened and nothing is closed.
        if (current > 0) out_ += "</li>";
        for (; current > 1; --current) out_ += "</ul></li>";
        if (current > 0) out_ += "</ul>";
        out_ += "\n</nav>\n";
    }

    // A site's chapter on its library's page: the links to its types' pages.
    void typeList(int chapter) {
        std::string items;
        for (const Place &place : content_.places)
            if (place.parent == chapter && place.target->level == 3 && place.block >= 0)
                items += "<li><a href=\"" + href(place.target->key) + "\">" + escaped(place.target->title) + "</a>\n";
        if (!items.empty()) out_ += "<ul class=types>\n" + items + "</ul>\n";
    }

    // The site's breadcrumb above a type: its library and chapter.
    void path(const Place &type) {
        // A type without a parent has no path, and a chapter without a library shows only itself.
        // The chapter's link leads to its heading on the library's page.
        if (type.parent < 0) return;
        const Place &chapter = content_.places[static_cast<std::size_t>(type.parent)];
        out_ += "<p class=path>";
        if (chapter.parent >= 0) {
            const Place &library = content_.places[static_cast<std::size_t>(chapter.parent)];
            out_ += "<a href=\"" + href(library.target->key) + "\">" + escaped(library.target->title) + "</a> \u203a ";
        }
        out_ += "<a href=\"" + href(chapter.target->key) + "\">" + escaped(chapter.target->title) + "</a></p>\n";
    }

    // Blocks `first` to `last` as the page's text.
    void blocks(std::size_t first, std::size_t last) {
        // `type` is the place of the type whose section is open, or -1; `codeType` says that its
        // members are lines of one code block. The latter keeps its value after the section ends,
        // which is why the text case checks `type` as well.
        int type = -1;
        bool codeType = false;
        // The order follows the nesting: the code block ends inside the section, then come the
        // cross-references, then the section's own end.
        const auto closeType = [&] {
            endCode();
            if (type >= 0) {
                references(type);
                out_ += "</section>\n";
            }
            type = -1;
        };
        // `last` is not included. A section still open after the loop is closed there, so a type
        // and its members have to come in one call.
        for (std::size_t b = first; b < last; ++b) {
            const Block &block = content_.blocks[b];
            const Paragraph *own = block.paragraphs.empty() ? nullptr : &block.paragraphs.front();
            switch (block.kind) {
            case BlockKind::Library:
                closeType();
                heading("h1", content_.places[static_cast<std::size_t>(block.place)], own, false);
                break;
            case BlockKind::Chapter:
                closeType();
                heading("h2", content_.places[static_cast<std::size_t>(block.place)], own, false);
                break;
            case BlockKind::Index:
                closeType();
                index(block);
                break;
            case BlockKind::Type: {
                closeType();
                const Place &place = content_.places[static_cast<std::size_t>(block.place)];
                type = block.place;
                // The chapter's key decides whether the type's members become lines of code or
                // blocks of their own.
                codeType = place.parent >= 0 &&
                           isCodeChapter(content_.places[static_cast<std::size_t>(place.parent)].target->key);
                out_ += "<section class=type>\n";
                if (site_) path(place);
                heading("h3", place, own, true);
                // A record's or alias's heading line is the first line of its declaration.
                if (own && codeType && own->text().trimmed() != place.target->title) codeLine(*own, {});
                break;
            }
            case BlockKind::Member:
                if (codeType) {
                    if (own) codeLine(*own, content_.places[static_cast<std::size_t>(block.place)].target->key);
                    for (std::size_t i = 1; i < block.paragraphs.size(); ++i) codeLine(block.paragraphs[i], {});
                } else {
                    member(block);
                }
                break;
            case BlockKind::Text:
                for (const Paragraph &text : block.paragraphs) {
                    // Text inside a code type joins its code block; once the section has ended,
                    // text is an ordinary paragraph again.
                    if (codeType && type >= 0) codeLine(text, {});
                    else paragraph(text);
                }
                break;
            }
        }
        closeType();
    }

private:
    const Content &content_;
    CategoryStyles &styles_;
    bool site_;
    SitePlan plan_;
    QString pageKey_;
    std::string root_;
    std::string out_;
    bool code_ = false;
};

// Leaves the layout's div and the main element open: both kinds of page add their text and then
// close the two.
std::string bar(const std::string &home, const QString &title) {
    return "<header id=bar><button id=menu type=button aria-label=\"Show the contents\">\u2630</button>"
           "<a class=home href=\"" +
           home + "\">" + escaped(title) +
           "</a><form id=search role=search><input id=q type=search autocomplete=off spellcheck=false "
           "placeholder=\"Search (/ or Ctrl+K)\" aria-label=\"Search types and members\">"
           "<ul id=results hidden></ul></form><a class=top href=\"#top\">Top</a></header>\n"
           "<div class=layout><nav id=side aria-label=\"Chapters and types\"></nav><main id=top>\n";
}

// A title from the options wins, then that of the first library that has a block, then a fixed
// word.
QString documentTitle(const Content &content, const ReferenceOptions &options) {
    if (!options.title.isEmpty()) return options.title;
    for (const Place &place : content.places)
        if (place.target->level == 1 && place.block >= 0) return place.target->title;
    return QStringLiteral("Reference");
}

} // namespace

void writeReference(const std::vector<Page> &pages, std::ostream &out, const ReferenceOptions &options) {
    const Content content = readContent(pages);
    CategoryStyles styles;
    // Set before any text is written, so that runs in the body's style get no class.
    if (const TextRun *body = commonestStyle(content)) styles.setBody(*body);
    PageWriter writer(content, styles, false, {});
    // The cover sheet, then the contents, then the libraries.
    std::size_t first = 0;
    while (first < content.blocks.size() && content.blocks[first].kind == BlockKind::Text) ++first;
    writer.blocks(0, first);
    writer.contents();
    writer.blocks(first, content.blocks.size());
    const QString title = documentTitle(content, options);
    // The text is complete by now, so css() knows the classes in it although the sheet is written
    // first. The index stands before the script, because an inline script runs as soon as it has
    // been read.
    out << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>"
        << escaped(title) << "</title>\n<style>\n"
        << styles.css() << "</style>\n</head>\n<body>\n"
        << bar("#top", title) << writer.out() << "</main></div>\n<script type=\"application/json\" id=\"qm-index\">"
        << searchIndexJson(content) << "</script>\n<script>\n"
        << referenceScript() << "</script>\n</body>\n</html>\n";
}

Expected<void> writeReference(const std::vector<Page> &pages, const QString &exportFile,
                              const ReferenceOptions &options) {
    std::ostringstream text;
    writeReference(pages, text, options);
    return writeOutputFile(exportFile, text.str());
}

std::vector<SiteFile> referenceSite(const std::vector<Page> &pages, const ReferenceOptions &options) {
    const Content content = readContent(pages);
    CategoryStyles styles;
    if (const TextRun *body = commonestStyle(content)) styles.setBody(*body);
    const QString title = documentTitle(content, options);
    std::vector<SiteFile> files;
    const auto page = [&](const QString &key, const QString &pageTitle, const std::string &text) {
        const std::string root = rootOf(key);
        // Deferred scripts run in the order they are listed, so the index is set before the script
        // after it runs.
        std::string html = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
                           escaped(pageTitle) + "</title>\n<link rel=stylesheet href=\"" + root + StyleFile +
                           "\">\n<script defer src=\"" + root + IndexFile + "\"></script>\n<script defer src=\"" +
                           root + ScriptFile + "\"></script>\n</head>\n<body data-root=\"" + root + "\" data-page=\"" +
                           escaped(key) + "\">\n" + bar(root + "index.html", title) + text +
                           "</main></div>\n</body>\n</html>\n";
        // The file takes the key as it is, while links to it are percent-encoded; slashes in the
        // key become folders. The empty key is the root page.
        files.push_back(
            SiteFile{(key.isEmpty() ? std::string("index") : key.toStdString()) + ".html", std::move(html)});
    };
    // The root page: the cover sheet and the contents of every library.
    std::size_t first = 0;
    while (first < content.blocks.size() && content.blocks[first].kind == BlockKind::Text) ++first;
    {
        PageWriter writer(content, styles, true, {});
        writer.out() += "<h1>" + escaped(title) + "</h1>\n";
        writer.blocks(0, first);
        writer.contents();
        page({}, title, writer.out());
    }
    // A library's page holds its chapters with their lists of types and the index; each type has
    // a page of its own.
    int library = -1;
    // The page of the library being read, null before the first one. It stays open while the types
    // in between go to pages of their own.
    std::unique_ptr<PageWriter> libraryPage;
    const auto endLibrary = [&] {
        if (!libraryPage) return;
        const Place &place = content.places[static_cast<std::size_t>(library)];
        page(place.target->key, place.target->title, libraryPage->out());
        libraryPage.reset();
    };
    // `b` advances inside the loop: a type takes a run of blocks, anything else takes one.
    for (std::size_t b = first; b < content.blocks.size();) {
        const Block &block = content.blocks[b];
        std::size_t end = b + 1;
        if (block.kind == BlockKind::Type) {
            // Members and text up to the next block of another kind belong to the type: with Type,
            // Member, Text, Chapter the run ends before the chapter.
            while (end < content.blocks.size() &&
                   (content.blocks[end].kind == BlockKind::Member || content.blocks[end].kind == BlockKind::Text))
                ++end;
            const Place &place = content.places[static_cast<std::size_t>(block.place)];
            PageWriter writer(content, styles, true, place.target->key);
            writer.blocks(b, end);
            page(place.target->key, place.target->title + QStringLiteral(" \u2014 ") + title, writer.out());
            b = end;
            continue;
        }
        if (block.kind == BlockKind::Library) {
            endLibrary();
            library = block.place;
            libraryPage = std::make_unique<PageWriter>(content, styles, true,
                                                       content.places[static_cast<std::size_t>(library)].target->key);
            libraryPage->blocks(b, b + 1);
        } else if (libraryPage) {
            libraryPage->blocks(b, b + 1);
            if (block.kind == BlockKind::Chapter) libraryPage->typeList(block.place);
        }
        b = end;
    }
    // No further library follows to finish the last one, so it is finished here.
    endLibrary();
    // Taken only now, as each page written above may have added classes.
    files.push_back(SiteFile{StyleFile, styles.css()});
    files.push_back(SiteFile{ScriptFile, referenceScript()});
    // A script that sets a variable rather than a bare JSON file: a script element also loads when
    // the page is opened from disk, where browsers commonly refuse to fetch data.
    files.push_back(SiteFile{IndexFile, "window.qmIndex=" + searchIndexJson(content) + ";\n"});
    return files;
}

Expected<void> writeReferenceSite(const std::vector<Page> &pages, const QString &folder,
                                  const ReferenceOptions &options) {
    const std::filesystem::path base(folder.toStdString());
    std::error_code error;
    // The error code keeps these calls from throwing. A folder that does not exist yet is accepted
    // and is made below, along with the folders in the keys.
    if (std::filesystem::exists(base, error) && !std::filesystem::is_directory(base, error))
        return Error{base.string() + " is a file, not a folder"};
    const std::vector<SiteFile> files = referenceSite(pages, options);
    // Filled in the order of `files`, so one index serves both. All are written and synced before
    // the first is committed, so a failure up to then returns without a commit.
    std::vector<std::unique_ptr<AtomicFile>> prepared;
    for (const SiteFile &file : files) {
        const std::filesystem::path target = base / file.path;
        std::filesystem::create_directories(target.parent_path(), error);
        if (error) return Error{target.parent_path().string() + ": " + error.message()};
        auto &atomic = *prepared.emplace_back(std::make_unique<AtomicFile>(target));
        if (!(atomic.open() && atomic.write(file.text) && atomic.sync()))
            return Error{file.path + ": " + atomic.error()};
    }
    // Borrowed pointers in the same order again, so that `failedAt` finds both the file's path and
    // its error.
    std::vector<AtomicFile *> set;
    for (const auto &file : prepared) set.push_back(file.get());
    std::size_t failedAt = 0;
    if (!AtomicFile::commitAll(set, &failedAt)) return Error{files[failedAt].path + ": " + prepared[failedAt]->error()};
    return {};
}

} // namespace qm::surface
