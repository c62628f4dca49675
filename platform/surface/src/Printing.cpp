/*
 * Prints a range of the document's pages and runs the print dialog. PrintDocument lets the dialog
 * change the range, settles it against the page count, takes a printer from the factory or by the
 * chosen device, has setup_ configure it and hands the pages to printPages. A cancelled dialog
 * returns false without an error; the other ways to fail report one first.
 */
#include <qm/surface/Printing.h>

#include <qm/surface/PageRenderer.h>

#include <QPrinter>

#include <algorithm>

#include "PrinterSelection.h"

namespace qm::surface {

bool Printing::PrintDocument(bool showDialog, int firstPage, int lastPage) {
    int first = firstPage;
    int last = lastPage;
    if (showDialog && printDialog_ && !printDialog_(first, last)) return false;
    if (document_.pages().empty()) {
        errors_.reportError(PrintFailed, QStringLiteral("There are no pages to print."));
        return false;
    }
    // A last page below 1 or past the end means the document's last: with 5 pages, 0 and 9 both
    // become 5.
    if (last < 1 || last > document_.PageCount()) last = document_.PageCount();
    first = std::max(1, first);
    std::unique_ptr<QPrinter> printer;
    if (printerFactory_) {
        printer = printerFactory_();
    } else {
        const QPrinterInfo info = selectedPrinter(setup_.Device());
        if (!info.isNull()) printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    }
    if (!printer) {
        errors_.reportError(NoPrinterAvailable, QStringLiteral("No printer is available."));
        return false;
    }
    setup_.configurePrinter(*printer);
    if (!printPages(document_.pages(), *printer, first, last)) {
        errors_.reportError(PrintFailed, QStringLiteral("The pages could not be printed."));
        return false;
    }
    return true;
}

// The range accepted in the dialog is kept for later calls that ask for its ends; cancelling keeps
// the earlier one.
int Printing::PrintDialog(int kind) {
    switch (kind) {
    case PrintDialogShow: {
        if (!printDialog_) return 0;
        int first = 1;
        int last = std::max(1, document_.PageCount());
        if (!printDialog_(first, last)) return 0;
        dialogFirstPage_ = first;
        dialogLastPage_ = last;
        return 1;
    }
    case PrintDialogFromPage: return dialogFirstPage_;
    case PrintDialogToPage: return dialogLastPage_;
    default: return 0;
    }
}

} // namespace qm::surface
