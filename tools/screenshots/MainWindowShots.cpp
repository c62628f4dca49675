// The main window with a filled tree, the splash window and the about box.

#include "MainWindowFixture.h"
#include "ScreenshotFolder.h"

#include "mainwindow/frmAbout.h"
#include "mainwindow/frmSplash.h"

#include <QApplication>
#include <QLineEdit>
#include <QTreeWidget>

namespace {

using namespace qm;
using namespace qm::testing;

using screenshots::picture;

using MainWindow = MainWindowFixture;

// Grabs three windows in turn: the splash window, closed before start() supplies the main window,
// then the main window, then the about box, which has the main window as parent. A failed save is
// recorded without ending the case, so the later pictures are still tried.
TEST_F(MainWindow, SplashAndAboutBox) {
    ui::frmSplash splash;
    QApplication::processEvents();
    EXPECT_TRUE(splash.grab().save(picture(QStringLiteral("splash.png"))));
    splash.close();

    ui::frmMain &main = start();
    main.resize(760, 620);
    item("Controls").setExpanded(true);
    item("TypeLibraries").setExpanded(true);
    item("TypeLibraries.1").setCheckState(0, Qt::Checked);
    main.trwObjects()->setCurrentItem(&item("Controls.1"));
    main.txtFile()->setText(QString::fromStdString(fixture("importer.tlb")));
    // Pending resize and repaint events are handled first, so the picture shows the settings made
    // above.
    QApplication::processEvents();
    EXPECT_TRUE(main.grab().save(picture(QStringLiteral("main.png"))));

    ui::frmAbout about(&main);
    about.show();
    QApplication::processEvents();
    EXPECT_TRUE(about.grab().save(picture(QStringLiteral("about.png"))));
}

} // namespace
