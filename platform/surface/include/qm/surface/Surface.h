#pragma once
// The rendering surface that the page composer writes onto. It lays text out once, into pages of
// positioned drawing operations (PageModel.h), and every output reads those pages: renderPage for
// the screen and the printer, writePdf for PDF (PageRenderer.h).
//
// A surface is made of parts with one concern each, every one readable alone; the surface only
// adds the life of the document, which runs through all of them:
//   DocumentPages   the pages, the title, whether a document is open
//   PageEvents      the NewPage and EndPage handlers and how deeply they nest
//   PageFrame       page size, margins, columns and output scale
//   LinePen         the pen, and DrawLine
//   PageBands       page dressing: header and footer bands, page border
//   LayoutCursor    the writing position, text properties, text, tables, measuring
//   ErrorReporting  ErrorCode, ErrorDescription and the Error event
//   ExportSettings  the export written when the document ends
//   PrinterSettings printer, paper and the rest of the printer set-up
//   Printing        PrintDocument, the print dialog, PreviewMode
//   PreviewState    zoom, the page shown, and the preview's own settings
// Each part is declared in the header of its name, ErrorReporting in SurfaceErrors.h, and the
// cursor's named styles in TextStyles.h. A part that needs another is given a reference to just
// that one when the surface is made.
//
// Page events run synchronously from inside the operation that begins or ends a page
// (StartDocument, BreakPage, BreakColumn, ParagraphText, InlineText, EndDocument).
//
// Naming: the PascalCase operations are the program's drawing-surface operations, spelled as the
// windows and the engine call them; the camelCase ones are this code's own, in Qt's convention.

#include <qm/surface/DocumentPages.h>
#include <qm/surface/ExportSettings.h>
#include <qm/surface/LayoutCursor.h>
#include <qm/surface/LinePen.h>
#include <qm/surface/PageBands.h>
#include <qm/surface/PageEvents.h>
#include <qm/surface/PageFrame.h>
#include <qm/surface/PageModel.h>
#include <qm/surface/PreviewState.h>
#include <qm/surface/PrinterSettings.h>
#include <qm/surface/Printing.h>
#include <qm/surface/SurfaceErrors.h>
#include <qm/surface/TextStyles.h>

#include <QString>

#include <functional>

namespace qm::surface {

class Surface : public DocumentPages,
                public PageEvents,
                public PageFrame,
                public LinePen,
                public PageBands,
                public LayoutCursor,
                public ErrorReporting,
                public ExportSettings,
                public PrinterSettings,
                public Printing,
                public PreviewState {
public:
    using PageHandler = PageEvents::PageHandler;

    Surface();
    Surface(const Surface &) = delete;
    Surface &operator=(const Surface &) = delete;

    void StartDocument(); // discards any earlier pages, begins page 1 and raises NewPage
    // Raises EndPage for the last page, then writes the export when ExportFile is not "" and
    // prints when PreviewMode is false; harmless with no document open.
    void EndDocument();
    void DiscardDocument();
    void BreakPage();

private:
    void beginPage();
    void finishPage();

    // The parts' operations that run the document's life: the surface's own, not its callers'.
    using DocumentPages::addPage;
    using DocumentPages::clearPages;
    using DocumentPages::openPage;
    using DocumentPages::setDocumentOpen;
    using ErrorReporting::reportError;
    using ExportSettings::capturePageRtfHeader;
    using ExportSettings::clearPageRtfHeaders;
    using ExportSettings::writeExport;
    using LayoutCursor::clearNavigation;
    using LayoutCursor::discardLayout;
    using LayoutCursor::startPage;
    using PageBands::dressPage;
    using PageEvents::raiseEndPage;
    using PageEvents::raiseNewPage;
    using PageFrame::blankPage;
};

// Writes the surface's finished pages as PDF to `path`; raises qm::Failure when there are no
// pages or the file cannot be written.
void ConvertToPdf(const Surface &surface, const QString &path);

} // namespace qm::surface
