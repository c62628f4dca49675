#pragma once
// Surface colours (red + 256 × green + 65536 × blue) as Qt colours.

#include "qm/surface/PageModel.h"

#include <QColor>

namespace qm::output {

inline QColor toQColor(surface::Rgb color) {
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                  static_cast<int>((color >> 16) & 0xFF));
}

} // namespace qm::output
