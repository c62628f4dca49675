#pragma once
// Where ShowError's report goes. With a screen, the thread's report dialog, shown modally above
// all other windows until the user closes it. Without one, standard error, and nothing waits:
// no QApplication, the "offscreen" or "minimal" platform, no DISPLAY nor WAYLAND_DISPLAY, or a
// thread that is not the one of the user interface (widgets live only there). The same happens
// to a report raised while the dialog is already open for another one.
//
// QUILLMARK_ERROR_REPORT=dialog forces the dialog whenever a QApplication runs (tests drive it
// on the offscreen platform); QUILLMARK_ERROR_REPORT=stderr forces standard error.

#include <string>

namespace qm::morvida {

enum class ReportOutput { Dialog, StandardError };

ReportOutput chooseReportOutput();

// Shows `text` under `title`; returns when the user has closed the dialog.
void presentReport(const std::string &title, const std::string &text);

class frmErrorDisplay;
// The thread's dialog, or null before the first report shown in one.
frmErrorDisplay *currentReportDialog();

} // namespace qm::morvida
