// quillmark-icon-writer FOLDER SIZE...: writes the program icon as FOLDER/SIZExSIZE/apps/quillmark.png
// for each size, the layout of a freedesktop icon theme. Run by the build, so that the installed
// icon is always the picture the program's windows show.

#include "windowkit/Pictures.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QString>

#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[]) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: quillmark-icon-writer FOLDER SIZE...\n");
        return 1;
    }
    // Painting on an image needs no screen, but Qt's painting engine wants an application.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    for (int i = 2; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        if (size <= 0) {
            std::fprintf(stderr, "quillmark-icon-writer: not a size: %s\n", argv[i]);
            return 1;
        }
        const QString theme = QStringLiteral("%1/%2x%2/apps").arg(folder).arg(size);
        const QString file = theme + QStringLiteral("/quillmark.png");
        if (!QDir().mkpath(theme) || !qm::ui::pictures::programPicture(size).save(file, "PNG")) {
            std::fprintf(stderr, "quillmark-icon-writer: cannot write %s\n", qPrintable(file));
            return 2;
        }
    }
    return 0;
}
