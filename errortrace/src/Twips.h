#pragma once
// The dialog is laid out in twips (1440 per inch), as designed; positions become pixels at the
// resolution of the screen it is shown on, so it keeps its proportions on any screen.

#include <QRect>
#include <QWidget>

#include <cmath>

namespace qm::morvida {

inline int twipsToPixels(int twips, int dotsPerInch) {
    return static_cast<int>(std::nearbyint(twips * dotsPerInch / 1440.0));
}

inline QRect twipsRect(const QWidget &widget, int left, int top, int width, int height) {
    const int x = widget.logicalDpiX(), y = widget.logicalDpiY();
    return {twipsToPixels(left, x), twipsToPixels(top, y), twipsToPixels(width, x), twipsToPixels(height, y)};
}

} // namespace qm::morvida
