/*
 * Takes a document from its first page to its output by driving the parts Surface is built from.
 * StartDocument clears the old state and begins page one, BreakPage finishes a page and begins the
 * next, and EndDocument finishes the last page before exporting and printing. LayoutCursor reaches
 * BreakPage through the lambda it is given. BreakPage and EndDocument do nothing while no document
 * is open.
 */
#include <qm/surface/Surface.h>

#include <qm/Failure.h>
#include <qm/surface/PageRenderer.h>

#include <cstdint>

namespace qm::surface {

namespace {

constexpr std::int32_t FileAccessError = 75;

} // namespace

// Each part is handed the parts it uses; all of them are bases made before it.
Surface::Surface()
    : PageFrame(static_cast<DocumentPages &>(*this)), LinePen(static_cast<DocumentPages &>(*this)),
      PageBands(static_cast<DocumentPages &>(*this), static_cast<const LinePen &>(*this)),
      LayoutCursor(static_cast<DocumentPages &>(*this), static_cast<const PageFrame &>(*this),
                   static_cast<const PageEvents &>(*this), static_cast<const LinePen &>(*this),
                   [this] { BreakPage(); }),
      PrinterSettings(static_cast<PageFrame &>(*this)),
      Printing(static_cast<const DocumentPages &>(*this), static_cast<const PrinterSettings &>(*this),
               static_cast<ErrorReporting &>(*this)),
      PreviewState(static_cast<const DocumentPages &>(*this)) {}

void Surface::StartDocument() {
    clearPages();
    clearPageRtfHeaders();
    clearNavigation();
    setDocumentTitle(QString());
    // Must precede beginPage: BreakPage returns at once on a closed document, so a break requested
    // during the first new-page event would be lost.
    setDocumentOpen(true);
    beginPage();
}

void Surface::EndDocument() {
    if (!isDocumentOpen()) return;
    // Raised before finishPage, so the page is dressed and its RTF header captured after the
    // handlers have run.
    raiseEndPage();
    finishPage();
    setDocumentOpen(false);
    if (!ExportFile().isEmpty()) writeExport(pages(), DocumentTitle(), *this);
    if (!PreviewMode() && !pages().empty()) PrintDocument(false, 1, PageCount());
}

// Raises no end-page event and neither exports nor prints.
void Surface::DiscardDocument() {
    clearPages();
    clearPageRtfHeaders();
    setDocumentOpen(false);
    discardLayout();
}

void Surface::BreakPage() {
    if (!isDocumentOpen()) return;
    raiseEndPage();
    finishPage();
    beginPage();
}

void Surface::beginPage() {
    Page &page = addPage(blankPage());
    startPage();
    dressPage(page);
    raiseNewPage();
}

void Surface::finishPage() {
    Page *page = openPage();
    if (!page) return;
    dressPage(*page);
    // The page being finished is the last, so the count is its number: with three pages, header 3.
    capturePageRtfHeader(PageCount());
}

void ConvertToPdf(const Surface &surface, const QString &path) {
    if (surface.PageCount() < 1)
        throw Failure(FileAccessError, "The document has no pages to convert to PDF.", "ConvertToPdf");
    if (const auto written = writePdf(surface.pages(), path, surface.DocumentTitle()); !written)
        throw Failure(FileAccessError,
                      "Cannot write the PDF file '" + path.toStdString() + "': " + written.error().message,
                      "ConvertToPdf");
}

} // namespace qm::surface
