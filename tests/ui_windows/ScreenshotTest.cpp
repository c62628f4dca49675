// Pictures of the main window with a filled tree, the splash window and the about box, for a
// person to look at: written only when QM_SCREENSHOT_DIR names a folder (run under xvfb-run
// with QT_QPA_PLATFORM=xcb for real window decorations and fonts).

#include "MainWindowFixture.h"

#include "frmAbout.h"
#include "frmSplash.h"

#include <QApplication>
#include <QLineEdit>
#include <QTreeWidget>

#include <cstdlib>

namespace {

using namespace qm;
using namespace qm::testing;

using Screenshots = MainWindowFixture;

TEST_F(Screenshots, MainWindowSplashAndAboutBox) {
    const char *folder = std::getenv("QM_SCREENSHOT_DIR");
    if (!folder) GTEST_SKIP() << "QM_SCREENSHOT_DIR is not set";
    const QString to = QString::fromLocal8Bit(folder) + QLatin1Char('/');

    ui::frmSplash splash;
    QApplication::processEvents();
    splash.grab().save(to + QStringLiteral("splash.png"));
    splash.close();

    ui::frmMain &main = start();
    main.resize(760, 620);
    item("Controls").setExpanded(true);
    item("TypeLibraries").setExpanded(true);
    item("TypeLibraries.1").setCheckState(0, Qt::Checked);
    main.trwObjects()->setCurrentItem(&item("Controls.1"));
    main.txtFile()->setText(QString::fromStdString(fixture("importer.tlb")));
    QApplication::processEvents();
    main.grab().save(to + QStringLiteral("main.png"));

    ui::frmAbout about(&main);
    about.show();
    QApplication::processEvents();
    about.grab().save(to + QStringLiteral("about.png"));
}

} // namespace
