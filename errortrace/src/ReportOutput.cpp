/*
 * Chooses between a modal dialog and standard error for an error report, then delivers it there.
 * presentReport consults chooseReportOutput and either writes the text to the stream or fetches
 * this thread's dialog, fills it and runs it until it is closed. The dialog is built on first need
 * and stays in a thread-local pointer, so later reports reuse it.
 */
#include "ReportOutput.h"

#include "frmErrorDisplay.h"

#include <QApplication>
#include <QPointer>
#include <QThread>

#include <cstdlib>
#include <cstring>
#include <iostream>

namespace qm::morvida {
namespace {

// QPointer turns null when the dialog is deleted elsewhere, so the next report builds a new one
// instead of touching freed memory.
thread_local QPointer<frmErrorDisplay> threadDialog;

// A variable set to an empty string counts as absent.
bool hasEnvironment(const char *name) {
    const char *value = std::getenv(name);
    return value && *value;
}

bool isUserInterfaceThread() {
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// Dialogs are deleted while the application still runs; the library itself stays loaded.
void deleteDialogAtExit() { delete threadDialog.data(); }

frmErrorDisplay &dialog() {
    if (frmErrorDisplay *existing = threadDialog.data()) {
        existing->Form_Load();
        return *existing;
    }
    auto *created = new frmErrorDisplay;
    threadDialog = created;
    qAddPostRoutine(deleteDialogAtExit);
    return *created;
}

void writeToStandardError(const std::string &title, const std::string &text) {
    std::string plain;
    plain.reserve(text.size());
    // Drops a CR only directly before LF: "a\r\nb" becomes "a\nb", while a lone CR stays.
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) plain += text[i];
    std::cerr << "UNEXPECTED PROGRAM ERROR: " << title << "\n" << plain << std::flush;
}

} // namespace

ReportOutput chooseReportOutput() {
    const char *forced = std::getenv("QUILLMARK_ERROR_REPORT");
    const bool widgets = qobject_cast<QApplication *>(QCoreApplication::instance()) && isUserInterfaceThread();
    if (forced && std::strcmp(forced, "stderr") == 0) return ReportOutput::StandardError;
    // Forcing the dialog skips the platform and display checks below, but not the need for
    // widgets.
    if (forced && std::strcmp(forced, "dialog") == 0)
        return widgets ? ReportOutput::Dialog : ReportOutput::StandardError;
    if (!widgets) return ReportOutput::StandardError;
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return ReportOutput::StandardError;
    if (!hasEnvironment("DISPLAY") && !hasEnvironment("WAYLAND_DISPLAY")) return ReportOutput::StandardError;
    return ReportOutput::Dialog;
}

void presentReport(const std::string &title, const std::string &text) {
    const frmErrorDisplay *open = threadDialog.data();
    // exec() runs a nested event loop, so another report can arrive meanwhile; refilling the open
    // dialog would replace the text being read.
    const bool dialogBusy = open && open->isVisible();
    if (dialogBusy || chooseReportOutput() == ReportOutput::StandardError) {
        writeToStandardError(title, text);
        return;
    }
    // Local reference only for this report; the thread keeps the dialog for the next one.
    frmErrorDisplay &shown = dialog();
    shown.setWindowTitle(QString::fromStdString(title));
    // Must follow dialog(), whose Form_Load clears the fields.
    shown.setErrDetails(QString::fromStdString(text));
    shown.exec();
}

frmErrorDisplay *currentReportDialog() { return threadDialog.data(); }

} // namespace qm::morvida
