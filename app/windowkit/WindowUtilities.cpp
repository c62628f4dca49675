/*
 * Gives the program's windows their caption and icon, shows them and brings them to the front.
 * ShowForm is the main path: inside runReported it sets background and message, then shows the
 * form, naming each stage on the trace before starting it. A modal form holds the caller in
 * showModally until it closes, while the splash form, recognised by its object name, is shown and
 * control returns at once.
 */
#include "windowkit/WindowUtilities.h"

#include "common/AppInfo.h"
#include "common/ProcedureTrace.h"
#include "windowkit/Pictures.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEventLoop>
#include <QIcon>
#include <QPalette>
#include <QWidget>

namespace qm::ui {

namespace {

constexpr const char *Module = "basCommonRoutines";
constexpr std::int32_t ObjectLacksProperty = 438;

void showModally(QWidget &window, QWidget *parent) {
    if (parent && window.parentWidget() != parent) {
        // Owned by the parent, as a window of its own: keep the window's flags.
        window.setParent(parent, window.windowFlags() | Qt::Window);
    }
    if (auto *dialog = qobject_cast<QDialog *>(&window)) {
        dialog->exec();
        return;
    }
    // A plain window runs its own loop until it is hidden or gone, as a modal dialog does.
    window.setWindowModality(Qt::ApplicationModal);
    window.show();
    // Declared before `loop`, whose end cuts the connection, so the lambda cannot write to `gone`
    // after this function returns. The loop tests `gone` first, because a window deleted while it
    // was open must not be asked whether it is visible.
    bool gone = false;
    QEventLoop loop;
    QObject::connect(&window, &QObject::destroyed, &loop, [&gone] { gone = true; });
    while (!gone && window.isVisible()) loop.processEvents(QEventLoop::WaitForMoreEvents);
}

} // namespace

const QIcon &programIcon() {
    static const QIcon icon = pictures::programIcon();
    return icon;
}

void ShowCaption(QWidget &window) {
    window.setWindowTitle(QString::fromStdString(AppTitle() + " " + AppVersion()));
    window.setWindowIcon(programIcon());
}

void ShowForm(QWidget &window, QWidget *parent, const QPixmap &background, const QString &message) {
    ProcedureTrace trace(Module, "ShowForm");
    runReported(trace, [&] {
        if (!background.isNull()) {
            trace.Stage("Load form background Picture");
            QPalette palette = window.palette();
            palette.setBrush(QPalette::Window, background);
            window.setPalette(palette);
            window.setAutoFillBackground(true);
        }
        if (!message.isEmpty()) {
            trace.Stage("Load form message");
            // setProperty would quietly create a dynamic property on a window that declares no
            // Message, and the text would never show. The throw leaves before the form is shown.
            if (window.metaObject()->indexOfProperty("Message") < 0)
                throw Failure(ObjectLacksProperty, "Object doesn't support this property or method");
            window.setProperty("Message", message);
        }
        const bool alreadyModal = window.isVisible() && window.isModal();
        if (window.objectName() == QLatin1String("frmSplash")) {
            trace.Stage("Show Splash Screen");
            if (parent && window.parentWidget() != parent) window.setParent(parent, window.windowFlags());
            window.show();
            // No event loop runs for the splash form here, so pending events are handled once to
            // let it paint.
            QApplication::processEvents();
        } else if (alreadyModal) {
            // Shown modally already: only raised below, as the original goes on past its error.
        } else if (!parent) {
            trace.Stage("Show the form modally");
            showModally(window, nullptr);
        } else {
            trace.Stage("Show the form, modally with parent ");
            showModally(window, parent);
        }
        trace.Stage("Bring the form to the top ");
        if (window.isVisible()) {
            window.raise();
            BringToForeground(&window);
        }
    });
}

// False for null. Activation is only a request to the window system, so apart from the early
// return, true means visible, not active.
bool BringToForeground(QWidget *window) {
    if (!window) return false;
    if (window->isActiveWindow()) return true;
    if (window->isMinimized()) window->showNormal();
    window->raise();
    window->activateWindow();
    return window->isVisible();
}

void AddSystemMenu(QWidget &window) {
    const bool visible = window.isVisible();
    window.setWindowFlags(window.windowFlags() | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint);
    // Changing the flags hides a shown window.
    if (visible) window.show();
}

// Takes the first entry that begins with `text`, not the best one: with "Arial Black" before
// "Arial", the text "arial" selects "Arial Black". Without a match the selection stays as it was.
int PositionItemInControl(QComboBox &list, const QString &text) {
    for (int i = 0; i < list.count(); ++i) {
        if (list.itemText(i).startsWith(text, Qt::CaseInsensitive)) {
            list.setCurrentIndex(i);
            return i;
        }
    }
    return -1;
}

} // namespace qm::ui
