#pragma once
// The HTML exports of the printed pages: one document holding every page as laid out for paper
// (`--format html-pages`; the web reference, written from the document's content, is
// ReferenceWriter.h) and paged HTML (one file per page, each with navigation bars to the first,
// previous, next and last page).
// Every text is HTML-escaped; files are UTF-8. Fonts and colours are classes of one style sheet in
// the head (the commonest style is the body's). The page model's targets become ids (a component,
// section or type line its <h1>-<h3>), runs with a link <a href> to their target's id, on the page
// file that holds it in paged HTML; a link whose target no page has stays plain text. Plain HTML
// also carries a search box over its types and members, with their keys embedded in the page; paged
// HTML writes the export file itself as the way in, listing the components, sections and types.
// Below 48em wide the columns of a page become one.
// Besides the text: each horizontal line of the page becomes an <hr> styled with its pen, at its
// height among the lines of text; each picture an <img> (PNG in a data: URL, sized in points) placed
// beneath the text where the preview draws it; the page border a CSS border of the page's <div> on
// the sides its kind draws. Lines that are not horizontal, and the lines between columns, have no
// place in flowing text and are left out.

#include <qm/Expected.h>
#include <qm/surface/PageModel.h>

#include <QString>

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

namespace qm::surface {

enum class HtmlNavigation { Top = 0, Bottom = 1 };

// The navigation bar an export run gives ExportHtmlNavigation at that position. Its four "%s"
// take the link attributes to the first, previous, next and last page, its two "%d" the page
// number and the page count.
QString defaultHtmlNavigation(HtmlNavigation position);

struct HtmlOptions {
    bool paged = false;
    QString title;
    // Bars of paged HTML, as ExportHtmlNavigation (0) and (1); an empty bar is left out.
    QString navigationTop = defaultHtmlNavigation(HtmlNavigation::Top);
    QString navigationBottom = defaultHtmlNavigation(HtmlNavigation::Bottom);
};

// The file of page `pageNumber` (from 1) of a paged export: the number inserted before the
// extension, so page 1 of C:\out\doc.html is C:\out\doc1.html.
QString pagedHtmlFileName(const QString &exportFile, int pageNumber);
// Whether `fileName` (a name, no folder) is one of the page files "doc1.html", "doc2.html"...
// that a paged export to `exportFile` writes.
bool isPagedHtmlPageName(const QString &exportFile, const QString &fileName);

// A bar with its "%s" filled by the link attributes (' href="..."' to the page file; nothing when
// the target is the page itself or does not exist) and its "%d" by the page number and count.
QString fillHtmlNavigation(const QString &bar, const QString &exportFile, int pageNumber, int pageCount);

// HTML-escaped text: & < > " ' as entities, tab kept, line breaks as spaces, other control
// characters dropped; UTF-8.
std::string htmlEscape(const QString &text);

// Plain HTML: one document with every page.
void writeHtml(const std::vector<Page> &pages, std::ostream &out, const HtmlOptions &options = {});
// One page of a paged export, its links named after `exportFile`.
void writeHtmlPage(const std::vector<Page> &pages, std::size_t index, const QString &exportFile, std::ostream &out,
                   const HtmlOptions &options = {});
// Plain HTML into `exportFile`, or paged HTML into its page files; the reason when a file cannot
// be written.
Expected<void> writeHtml(const std::vector<Page> &pages, const QString &exportFile, const HtmlOptions &options = {});

} // namespace qm::surface
