#pragma once
// HyperJump's call of the desktop, answering as the system shell's open does: a number above 32
// when the handler started, a number of 32 or less when it did not.

#include <QString>

namespace qm::linklabel {

constexpr int ShellStarted = 33;
constexpr int ShellNoAssociation = 31; // no handler could be started for the address

int shellOpen(const QString &address);

} // namespace qm::linklabel
