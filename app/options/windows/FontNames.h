#pragma once
// The font names the Fonts page offers: the machine's font families and the Windows names that
// the program's font aliases bind (so "Comic Sans MS" can be chosen and shown, as the default
// fonts use it), without duplicates, in no particular order.

#include <QStringList>

namespace qm::options::windows {

QStringList fontNamesOffered();

} // namespace qm::options::windows
