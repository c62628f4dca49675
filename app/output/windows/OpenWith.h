#pragma once
// "Open with" on a Linux desktop, for exported files that no application is associated with.
// Whether one is comes from the desktop's MIME defaults: `xdg-mime query default TYPE`, or,
// where xdg-utils is missing, `gio mime TYPE`, for the type QMimeDatabase finds for the file.
// The chooser is a file dialog in the folder of installed programs; the program picked is
// started with the file as its one argument.

#include <QString>

class QWidget;

namespace qm::output {

// False only when the desktop answered that it has no default application for the file's
// type; when neither tool can be asked the file counts as associated, and the desktop's own
// open reports what it cannot do.
bool desktopHasApplicationFor(const QString &file);
// Whether an answer of `gio mime TYPE` (run in the C locale) names a default application.
bool gioNamesDefaultApplication(const QString &answer);

inline constexpr const char *ProgramFolder = "/usr/bin";
// Lets the user pick a program and opens `file` with it; tells the user when it cannot start.
void chooseApplicationFor(QWidget *owner, const QString &file);

// Makes ViewExportedFile ask the desktop and offer the chooser (ExportOutput.h).
void installOpenWithDesktop();

} // namespace qm::output
