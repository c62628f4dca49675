// quillmark-icon-writer FOLDER SIZE...: writes the program icon as FOLDER/SIZExSIZE/apps/quillmark.png
// for each size and as FOLDER/scalable/apps/quillmark.svg, the layout of a freedesktop icon theme. Run by the build, so
// that the installed icon is always the picture the program's windows show.

#include "windowkit/Pictures.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QSize>
#include <QString>
#include <QSvgGenerator>

#include <cstdio>
#include <cstdlib>

namespace {

// The same drawing as the PNGs, kept as vectors.
bool writeScalable(const QString &folder) {
    const QString theme = folder + QStringLiteral("/scalable/apps");
    if (!QDir().mkpath(theme)) return false;
    QSvgGenerator svg;
    svg.setFileName(theme + QStringLiteral("/quillmark.svg"));
    svg.setSize(QSize(32, 32));
    svg.setViewBox(QRect(0, 0, 32, 32));
    svg.setTitle(QStringLiteral("Quillmark"));
    QPainter painter;
    if (!painter.begin(&svg)) return false;
    painter.setRenderHint(QPainter::Antialiasing);
    qm::ui::pictures::paintProgramPicture(painter);
    return painter.end();
}

} // namespace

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
    if (!writeScalable(folder)) {
        std::fprintf(stderr, "quillmark-icon-writer: cannot write %s/scalable/apps/quillmark.svg\n",
                     qPrintable(folder));
        return 2;
    }
    return 0;
}
