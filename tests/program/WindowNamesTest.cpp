// What the windows are called, by the window manager and by assistive technology: the main
// window and the preview have captions of their own, and every button, list and box a person
// can reach has a name to be read out.

#include "ProgramFixture.h"

#include "mainwindow/frmMain.h"
#include "output/windows/frmPreview.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QLineEdit>

namespace {

using namespace qm;
using namespace qm::testing;

// The controls of `window` that have no name to be read out, by class and object name.
std::vector<std::string> unnamedControls(QWidget &window) {
    std::vector<std::string> unnamed;
    for (QWidget *control : window.findChildren<QWidget *>()) {
        const bool reachable = qobject_cast<QAbstractButton *>(control) || qobject_cast<QComboBox *>(control) ||
                               qobject_cast<QLineEdit *>(control) || qobject_cast<QAbstractItemView *>(control);
        // A combo box's own line edit and list are read as the combo box; Qt's own parts (a
        // toolbar's overflow button, a line edit's clear button, a list's header) as Qt names them.
        if (!reachable || qobject_cast<QComboBox *>(control->parentWidget())) continue;
        if (control->objectName().startsWith(QLatin1String("qt_")) || control->inherits("QHeaderView") ||
            control->inherits("QLineEditIconButton"))
            continue;
        if (qobject_cast<QAbstractItemView *>(control) && control->parentWidget() &&
            control->parentWidget()->inherits("QComboBoxPrivateContainer"))
            continue;
        QAccessibleInterface *readOut = QAccessible::queryAccessibleInterface(control);
        if (!readOut || readOut->text(QAccessible::Name).trimmed().isEmpty())
            unnamed.push_back(std::string(control->metaObject()->className()) + " " +
                              control->objectName().toStdString());
    }
    return unnamed;
}

TEST_F(ProgramFixture, TheWindowsHaveCaptionsOfTheirOwnAndEveryControlAName) {
    ui::frmMain &main = start();
    output::frmPreview &preview = program->previewWindow();
    EXPECT_NE(main.windowTitle(), preview.windowTitle());
    EXPECT_TRUE(preview.windowTitle().startsWith(main.windowTitle())) << preview.windowTitle().toStdString();

    preview.showFindBar();
    for (QWidget *window : {static_cast<QWidget *>(&main), static_cast<QWidget *>(&preview)}) {
        SCOPED_TRACE(window->objectName().toStdString());
        EXPECT_EQ(unnamedControls(*window), std::vector<std::string>{});
    }
}

} // namespace
