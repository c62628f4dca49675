// quillmark-screenshots FOLDER [--gtest_filter=...]: writes PNG pictures of the main window,
// splash and about box, the preview in its zoom modes and during a run, the export dialog and
// every page of the options dialog into FOLDER. Each picture set is a GoogleTest case over the
// window tests' own fixtures, so a failed save or a window that cannot be set up is reported as
// a failure and the exit status is not 0.
//
// The application is made here, before the fixtures' environments would make an offscreen one,
// so the platform is whatever QT_QPA_PLATFORM says: tools/screenshots.sh runs it on an X server
// for real fonts, styles and a window manager.

#include "ScreenshotFolder.h"

#include "qm/surface/FontAliases.h"

#include <QApplication>
#include <QDir>

#include <gtest/gtest.h>

#include <cstdio>

namespace qm::screenshots {
namespace {
QString folder;
} // namespace

QString picture(const QString &name) { return QDir(folder).filePath(name); }

} // namespace qm::screenshots

int main(int argc, char **argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER [--gtest_filter=PATTERN]\n", argv[0]);
        return 1;
    }
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "%s: cannot create the folder %s\n", argv[0], argv[1]);
        return 2;
    }
    qm::screenshots::folder = folder;
    if (const auto aliases = qm::surface::installFontAliases(); !aliases)
        std::fprintf(stderr, "%s\n", aliases.error().message.c_str());
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
