#include "OutputFile.h"

#include <QFile>

namespace qm::surface {

bool writeOutputFile(const QString &path, std::string_view bytes, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size())) {
        if (error) *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace qm::surface
