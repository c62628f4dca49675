#pragma once
// The web reference: the document written for a browser from its content rather than its pages.
// Libraries, chapters, types and members (the page model's targets) become headings with ids and
// "#" permalinks; declarations are one reflowing block each, in the colours of their categories,
// without the printed line breaks; the index is a table without page numbers and the contents
// come first. A sidebar lists the chapters and types, a search finds types and members, and each
// type lists the classes that implement it and the members that return it or take it as a
// parameter. Light and dark themes keep every text category at a contrast of 4.5:1 or more; the
// print style leaves out the bar and the sidebar.
//
// One file holds it all (its style sheet, script and search index inline), or a site does: a
// folder with one page per library and per type, a root "index.html", and one shared style sheet,
// script and search index, every link relative so that the folder can be opened from disk.

#include <qm/Expected.h>
#include <qm/surface/PageModel.h>

#include <QString>

#include <iosfwd>
#include <string>
#include <vector>

namespace qm::surface {

struct ReferenceOptions {
    QString title;
};

void writeReference(const std::vector<Page> &pages, std::ostream &out, const ReferenceOptions &options = {});
Expected<void> writeReference(const std::vector<Page> &pages, const QString &exportFile,
                              const ReferenceOptions &options = {});

// A file of the site: its path relative to the site's folder, and its text.
struct SiteFile {
    std::string path;
    std::string text;
};
std::vector<SiteFile> referenceSite(const std::vector<Page> &pages, const ReferenceOptions &options = {});
// The site into `folder` (made when missing): every file written to its temporary first, then all
// put in place together, so that a full disk leaves the earlier site whole.
Expected<void> writeReferenceSite(const std::vector<Page> &pages, const QString &folder,
                                  const ReferenceOptions &options = {});

} // namespace qm::surface
