#pragma once
// Printing a surface's pages, and the print dialog the program asks for.
//
// Naming: the PascalCase operations are the program's drawing-surface operations, spelled as the
// windows and the engine call them; the camelCase ones are this code's own, in Qt's convention.

#include <qm/surface/DocumentPages.h>
#include <qm/surface/PrinterSettings.h>
#include <qm/surface/SurfaceErrors.h>

#include <functional>
#include <memory>
#include <utility>

class QPrinter;

namespace qm::surface {

class Printing {
public:
    // Prints the pages of `document` on the printer `setup` selects and sets up; failures are
    // reported to `errors`.
    Printing(const DocumentPages &document, const PrinterSettings &setup, ErrorReporting &errors)
        : document_(document), setup_(setup), errors_(errors) {}
    Printing(const Printing &) = delete;
    Printing &operator=(const Printing &) = delete;

    // With PreviewMode false, the end of the document sends the pages to the printer.
    bool PreviewMode() const { return previewMode_; }
    void setPreviewMode(bool on) { previewMode_ = on; }
    // The dialog shown before printing, kept outside the surface (it has no widgets): it may
    // change the page range and returns false to cancel.
    using PrintDialogHook = std::function<bool(int &firstPage, int &lastPage)>;
    void setPrintDialogHook(PrintDialogHook hook) { printDialog_ = std::move(hook); }
    // Makes the printer to print on; the default one opens the selected Device and gives null
    // when there is no printer. Tests put a PDF-file printer here.
    using PrinterFactory = std::function<std::unique_ptr<QPrinter>()>;
    void setPrinterFactory(PrinterFactory factory) { printerFactory_ = std::move(factory); }
    // Prints pages first to last (1-based; below 1 or past the end means the last page). False,
    // with the Error event, when there is no printer or nothing printed; false, silently, when
    // the dialog is cancelled.
    bool PrintDocument(bool showDialog = false, int firstPage = 1, int lastPage = 0);
    // The print dialog by kind: 2 shows it for pages 1 to PageCount and answers 1 when the user
    // confirmed, 0 when cancelled or when no dialog can be shown (no hook installed); 100 and
    // 101 answer the first and last page of the last confirmed dialog. Other kinds answer 0.
    enum PrintDialogKind : int { PrintDialogShow = 2, PrintDialogFromPage = 100, PrintDialogToPage = 101 };
    int PrintDialog(int kind);

private:
    const DocumentPages &document_;
    const PrinterSettings &setup_;
    ErrorReporting &errors_;
    bool previewMode_ = true;
    PrintDialogHook printDialog_;
    PrinterFactory printerFactory_;
    int dialogFirstPage_ = 0;
    int dialogLastPage_ = 0;
};

} // namespace qm::surface
