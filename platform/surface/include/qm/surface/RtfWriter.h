#pragma once
// The RTF export of the page model, written so that a word processor lays it out on the same
// pages: a font table, a colour table and heading styles gathered from the runs, one paragraph per
// line of runs (runs that share a baseline) with an exact line height (the distance to the next
// line, so that a column's paragraphs add up to the column) and its size on the paragraph mark.
// Text flows from column to column and page to page; only a column or page that ends before it is
// full gets a break of its own. Runs with an outline level are heading paragraphs of that level;
// a line ending in a dot leader and a number gets a right tab stop with dots.
// The export's page header (the surface's ExportRtfHeader, already RTF source) becomes the header
// group of the section it belongs to, the page's footer band the footer group, its "Page N" the
// word processor's page number field; both sit in the margins where the page draws them.
// Besides the text: each horizontal line of the page (a separator, a table's row edge) becomes a
// paragraph one point high with that line as its bottom border, at its height among the lines of
// text; each picture a shape behind the text at its place on the page (a watermark), anchored in
// the page's first paragraph; the page border the section's \pgbrdr borders on the sides its kind
// draws. A change of header, footer, border or columns starts a section. Lines that are not
// horizontal, and the lines between columns, have no place in flowing text and are left out.

#include <qm/Expected.h>
#include <qm/surface/PageModel.h>

#include <QString>

#include <iosfwd>
#include <string>
#include <vector>

namespace qm::surface {

struct RtfOptions {
    // RTF source for the page header of every page, as ExportRtfHeader holds it; a surrounding
    // "{\rtf1 ... }" is unwrapped so that the header is a group of this document, not a second one.
    QString header;
    // The header in effect on each page, when it changes during the document (one per page from
    // the first; pages past the end keep `header`). A change starts a new section.
    std::vector<QString> pageHeaders;
};

// The lines of a page: runs grouped by baseline (top to bottom), each line ordered left to right.
// Both text exports read pages this way.
std::vector<std::vector<TextRun>> textLines(const Page &page);
// The same lines as pointers into `page`, for readers that only look at the runs.
std::vector<std::vector<const TextRun *>> textLineRuns(const Page &page);

// Plain text as RTF source: \ { } escaped, tab as \tab, other control characters dropped,
// non-ASCII as \uN followed by a one-byte fallback (the Latin-1 byte, else "?").
std::string rtfEscape(const QString &text);

void writeRtf(const std::vector<Page> &pages, std::ostream &out, const RtfOptions &options = {});
// The reason when the file cannot be written.
Expected<void> writeRtf(const std::vector<Page> &pages, const QString &path, const RtfOptions &options = {});

} // namespace qm::surface
