#pragma once
// The link annotations of a PDF, appended to the file qpdf wrote as an incremental update.
// A long document has tens of thousands of links, and qpdf's writer spends most of the export's
// serial time on them (about 13 µs an object); they are plain dictionaries of numbers, so they
// are collected from the page model while the pages are painted and written here, in object
// streams compressed side by side. Included by qpdf's C++17 translation unit: no C++20 here.

#include <qm/surface/PageModel.h>

#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace qm::surface {

// The page model's positions are twips from the top; a PDF's are points from the bottom.
double pdfY(const Page &page, double twipsFromTop);

// A real with two decimals and no trailing zeros, as qpdf writes newReal(value, 2).
std::string pdfNumber(double value);

// Where a target's link lands: its page and the top of the window, in PDF points.
struct LinkLanding {
    std::size_t page = 0;
    double y = 0;
};
using LinkLandings = std::unordered_map<QString, LinkLanding>;

LinkLandings linkLandings(const std::vector<Page> &pages);

// A link's rectangle in PDF points and where it leads.
struct PdfLink {
    double left = 0, bottom = 0, right = 0, top = 0;
    LinkLanding to;
};

// One link annotation for each stretch of runs on a line that lead to the same place (a wrapped
// name is one link per line; an index row one across its cells), for pages `first` to `last`
// (excluded). Links to a key that no page holds are left out.
std::vector<std::vector<PdfLink>> collectPdfLinks(const std::vector<Page> &pages, std::size_t first, std::size_t last,
                                                  const LinkLandings &landings);

// What the update refers to in the file qpdf wrote.
struct LinkUpdateBase {
    std::vector<std::uint32_t> pageObjects;             // each page's object number
    std::vector<std::uint32_t> annotsArrays;            // each page's /Annots array; 0 for none
    std::vector<std::vector<std::uint32_t>> keptAnnots; // the annotations each array holds already
    std::uint32_t size = 0;                             // the trailer's /Size: the first free object number
    std::string root, info, id;                         // the trailer's /Root and /Info references, its /ID
    std::size_t previousXref = 0;                       // the offset its startxref gives
};

// Appends to `file` an update that defines every link of `links` (one list a page) and
// redefines each page's /Annots array to hold them after the annotations it holds already.
void appendLinkUpdate(std::string &file, const std::vector<std::vector<PdfLink>> &links, const LinkUpdateBase &base);

} // namespace qm::surface
