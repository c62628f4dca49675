#pragma once
// Display names of the printer paper sizes and paper bins by their Windows numbers, as the page
// set-up lists offer them.

#include <QString>

namespace qm::options::windows {

// The paper numbers with names run from 1 to this; 256 is the custom size.
constexpr int LastNamedPaperSize = 68;
constexpr int CustomPaperSize = 256;
constexpr int LastNamedPaperBin = 12;

// "" for a number without a name (0, 48, 49 and everything past the table but 256).
QString paperSizeName(int paperSize);
QString paperBinName(int paperBin);

} // namespace qm::options::windows
