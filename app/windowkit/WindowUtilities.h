#pragma once
// Routines that every window of the program uses: the standard caption and icon, showing a
// window modally or modeless, bringing it to the foreground, giving a window without title-bar
// buttons a close box, and selecting a list entry by its beginning (module basCommonRoutines).

#include <QPixmap>
#include <QString>

class QComboBox;
class QIcon;
class QWidget;

namespace qm::ui {

// The program title, a blank, the major and minor version ("Quillmark 1.3"), and the program's icon.
void ShowCaption(QWidget &window);
// The icon every window of the program carries.
const QIcon &programIcon();

// Shows `window`: the splash window (object name "frmSplash") modeless, every other one modally,
// owned by `parent` when one is given; sets the background picture and the window's "Message"
// property when given; then raises it and brings it to the foreground. A window that is already
// shown modally is only raised. Failures are reported.
void ShowForm(QWidget &window, QWidget *parent = nullptr, const QPixmap &background = {}, const QString &message = {});

// Makes the window the active one (restoring it when minimised). True when it already is or the
// request could be made: on X11 the window manager has the last word.
bool BringToForeground(QWidget *window);

// Gives the window a title bar with a close box.
void AddSystemMenu(QWidget &window);

// Selects the first entry that begins with `text`, ignoring case; its index, or -1 (selection
// unchanged) when none does.
int PositionItemInControl(QComboBox &list, const QString &text);

} // namespace qm::ui
