/*
 * Turns the desktop's success or failure into 33 or 31.
 */
#include "ShellOpen.h"

#include "qm/shell/Shell.h"

namespace qm::linklabel {

int shellOpen(const QString &address) {
    return qm::shell::openWithDesktop(address.toStdString()) ? ShellStarted : ShellNoAssociation;
}

} // namespace qm::linklabel
