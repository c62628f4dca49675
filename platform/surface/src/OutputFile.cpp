/*
 * Passes finished bytes to the atomic writer, converting the Qt path first.
 */
#include "OutputFile.h"

#include <qm/AtomicFile.h>

namespace qm::surface {

Expected<void> writeOutputFile(const QString &path, std::string_view bytes) {
    return writeFileAtomically(path.toStdString(), bytes);
}

} // namespace qm::surface
