#pragma once
// Outputs that paint the page model: any QPainter (screen, printer, image) and PDF. Every one
// draws the same runs at the same positions; only the scale differs.

#include <qm/Expected.h>
#include <qm/surface/PageModel.h>

#include <QString>

#include <vector>

class QPainter;
class QPrinter;

namespace qm::surface {

// Paints `page` with its top-left corner at the painter's origin; `scale` is device units per
// twip (a 96 dpi screen at 100 % zoom: 96.0 / 1440). The painter's state is restored afterwards.
void renderPage(const Page &page, QPainter &painter, double scale);

// Device units per twip of a device with the given resolution.
constexpr double scaleForDpi(double dpi) { return dpi / TwipsPerInch; }

// Writes the pages as a PDF through Qt's PDF writer: each page keeps its own size, fonts are
// embedded and the text stays selectable. The pages' targets and links become the outline (it
// opens shown) and link annotations, and `title` the document's title. The file is replaced only
// when written whole. The reason when it cannot be written or there are no pages.
Expected<void> writePdf(const std::vector<Page> &pages, const QString &path, const QString &title = {});

// Prints pages `firstPage` to `lastPage` (1-based, clamped to the pages there are) on `printer`,
// each on paper of its own size with the page's corner at the paper's corner. False when there is
// nothing to print or the printer cannot be opened.
bool printPages(const std::vector<Page> &pages, QPrinter &printer, int firstPage, int lastPage);

} // namespace qm::surface
