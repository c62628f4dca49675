/*
 * Builds both candidate paths from one data folder and tests them in order, so an override in the
 * environment moves the two together.
 */
#include "HelpFile.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QString>

#ifndef QM_DATA_DIR
#error "QM_DATA_DIR must name the source data folder"
#endif

namespace qm::ui {

std::string helpFilePath() {
    const QByteArray overridden = qgetenv("QUILLMARK_DATA_DIR");
    const QString dataDir = overridden.isEmpty() ? QStringLiteral(QM_DATA_DIR) : QString::fromLocal8Bit(overridden);
    const QString installed = QDir(dataDir).filePath(QStringLiteral("manual/index.html"));
    const QString sourceTree = QDir::cleanPath(dataDir + QStringLiteral("/../docs/manual/index.html"));
    for (const QString &candidate : {installed, sourceTree})
        if (QFileInfo(candidate).isFile()) return candidate.toStdString();
    // Still a path when neither file exists, so that the caller can test it and name it in a
    // message.
    return installed.toStdString();
}

} // namespace qm::ui
