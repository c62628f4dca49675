/*
 * Keeps the preview's state in step with its pages: a new page on the surface calls
 * UpdateStatusPage, which sets the label, tells the listener and then passes the page on to the
 * progress window.
 */
#include "output/PreviewWindow.h"

#include "output/EventPump.h"
#include "output/RunState.h"

#include "qm/AsciiCase.h"
#include "qm/surface/Surface.h"

namespace qm::output {

PreviewWindow::PreviewWindow(surface::Surface &surface) : pages_(surface) {
    // Every new page shows its number in the page label and the progress window.
    pages_.setPageShownHandler([this] { UpdateStatusPage(this->surface().CurrentPage()); });
}

void PreviewWindow::notifyChanged() {
    if (changed) changed();
}

void PreviewWindow::Show() {
    visible = true;
    notifyChanged();
}

void PreviewWindow::UpdateStatusPage(std::optional<std::int32_t> page) {
    const std::int32_t shown = page ? *page : surface().PreviewPage();
    if (shown == 0) return;
    pageLabel = std::to_string(shown);
    notifyChanged();
    progress.UpdateStatusPage(page);
    // Needed because the progress window returns early while there is no ActivePrinter and then
    // lets no messages run itself.
    letPendingMessagesRun();
}

bool PreviewWindow::cmdClose_Click() {
    if (equalsIgnoringAsciiCase(closeCaption, CancelCaption)) {
        // Only raises the flag; the window stays open.
        run().CancelRequested = CancelFlagSet;
        return false;
    }
    visible = false;
    notifyChanged();
    return true;
}

bool PreviewWindow::mayClose() const { return !run().PrintingInProgress; }

} // namespace qm::output
