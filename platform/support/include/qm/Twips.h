#pragma once
// Windows and dialogs are designed in twips (1440 per inch); sizes become pixels at the widget's
// logical resolution, so proportions hold on any screen. Header only: qm_support itself does not
// link Qt, and whoever includes this already does.

#include <QRect>
#include <QWidget>

#include <cmath>

namespace qm {

inline constexpr int TwipsPerInch = 1440;

inline int twipsToPixels(int twips, int dotsPerInch) {
    return static_cast<int>(std::nearbyint(twips * dotsPerInch / double{TwipsPerInch}));
}
inline int pixelsToTwips(int pixels, int dotsPerInch) {
    return dotsPerInch <= 0 ? 0 : static_cast<int>(std::nearbyint(pixels * double{TwipsPerInch} / dotsPerInch));
}
inline int twipsX(const QWidget &widget, int twips) { return twipsToPixels(twips, widget.logicalDpiX()); }
inline int twipsY(const QWidget &widget, int twips) { return twipsToPixels(twips, widget.logicalDpiY()); }

inline QRect twipsRect(const QWidget &widget, int left, int top, int width, int height) {
    return {twipsX(widget, left), twipsY(widget, top), twipsX(widget, width), twipsY(widget, height)};
}

} // namespace qm
