/*
 * Holds the numbers and texts of the progress windows and announces their changes. Most setters
 * end in refresh, which calls the listener and then lets pending messages run. A Cancel click
 * handled there only sets the run's CancelRequested, so the flag may have changed by the time a
 * setter returns.
 */
#include "output/ProgressWindow.h"

#include "output/EventPump.h"
#include "output/RunState.h"

#include "qm/surface/Surface.h"

#include <algorithm>

namespace qm::output {

void StartBarProgress(ProgressBar &bar, std::int32_t count) {
    bar.minimum = 1;
    // A count of 5 gives a maximum of 6; zero or less gives 2, so the range is never empty.
    bar.maximum = count >= 1 ? count + 1 : 2;
    bar.value = 1;
    bar.step = 1;
    bar.visible = true;
}

void SetBarProgress(ProgressBar &bar, std::int32_t value) {
    // The maximum itself is refused: with a count of 5 the values 1 to 5 are taken and 6 leaves
    // the bar as it was.
    if (value < bar.maximum && value >= bar.minimum) bar.value = value;
}

void EndBarProgress(ProgressBar &bar) { bar.visible = false; }

void ProgressWindow::refresh() {
    if (changed) changed();
    letPendingMessagesRun();
}

void ProgressWindow::Load() {
    loaded = true;
    visible = true;
    lines = {};
    // Back to the defaults of ProgressBar, which are hidden.
    bars = {};
    pageText.clear();
    refresh();
}

void ProgressWindow::Unload() {
    loaded = false;
    visible = false;
    refresh();
}

void ProgressWindow::UpdateStatusComponent(int level, const std::string &name) {
    // The level is used as the array index, so anything outside 0 to 2 must stop here.
    if (level < LevelComponent || level > LevelMember) return;
    lines[static_cast<std::size_t>(level)] = name;
    UpdateStatusPage();
}

void ProgressWindow::StartProgress(int bar, std::int32_t count) {
    if (bar < 1 || bar > 2) return;
    ProgressBar &shown = bars[static_cast<std::size_t>(bar)];
    shown.step = 1;
    shown.minimum = 1;
    shown.maximum = 1 + std::max<std::int32_t>(count, 0);
    shown.value = 1;
    shown.visible = true;
    refresh();
}

void ProgressWindow::ShowProgress(int bar) {
    if (bar < 1 || bar > 2) return;
    ProgressBar &shown = bars[static_cast<std::size_t>(bar)];
    // A value past the maximum is ignored, as the bar would refuse it.
    if (shown.step <= shown.maximum) shown.value = shown.step;
    ++shown.step;
    refresh();
}

void ProgressWindow::EndProgress(int bar) {
    if (bar < 1 || bar > 2) return;
    bars[static_cast<std::size_t>(bar)].visible = false;
    refresh();
}

void ProgressWindow::UpdateStatusPage(std::optional<std::int32_t> page) {
    // Guards the pointer used below, as the page may be asked for before InitialisePrinter has set
    // it.
    if (!run().ActivePrinter) return;
    const std::int32_t shown = page ? *page : run().ActivePrinter->PreviewPage();
    if (shown == 0) return;
    pageText = std::to_string(shown) + " of " + std::to_string(run().ActivePrinter->PageCount());
    refresh();
}

void ProgressWindow::cmdAbort_Click() { run().CancelRequested = CancelFlagSet; }

void IndexProgressWindow::refresh() {
    if (changed) changed();
    letPendingMessagesRun();
}

void IndexProgressWindow::Show() {
    visible = true;
    refresh();
}

void IndexProgressWindow::Hide() {
    visible = false;
    refresh();
}

void IndexProgressWindow::setMessage(const std::string &text) {
    message = text;
    refresh();
}

void IndexProgressWindow::setWordLine(const std::string &text) {
    wordLine = text;
    refresh();
}

void IndexProgressWindow::cmdCancel_Click() { run().CancelRequested = CancelFlagSet; }

} // namespace qm::output
