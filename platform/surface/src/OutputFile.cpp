#include "OutputFile.h"

#include <qm/AtomicFile.h>

namespace qm::surface {

bool writeOutputFile(const QString &path, std::string_view bytes, QString *error)
{
    std::string reason;
    if (writeFileAtomically(path.toStdString(), bytes, &reason)) return true;
    if (error) *error = QString::fromStdString(reason);
    return false;
}

} // namespace qm::surface
