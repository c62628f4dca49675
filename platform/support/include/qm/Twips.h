#pragma once
// Windows and dialogs are designed in twips (1440 per inch); sizes become pixels at the widget's
// logical resolution, so proportions hold on any screen. The widget helpers take any widget
// type (a QWidget in practice) as a template, so that this layer includes no widget header.

#include <cmath>
#include <type_traits>

namespace qm {

inline constexpr int TwipsPerInch = 1440;

inline int twipsToPixels(int twips, int dotsPerInch) {
    return static_cast<int>(std::nearbyint(twips * dotsPerInch / double{TwipsPerInch}));
}
inline int pixelsToTwips(int pixels, int dotsPerInch) {
    return dotsPerInch <= 0 ? 0 : static_cast<int>(std::nearbyint(pixels * double{TwipsPerInch} / dotsPerInch));
}

template <class Widget>
int twipsX(const Widget &widget, int twips) {
    return twipsToPixels(twips, widget.logicalDpiX());
}
template <class Widget>
int twipsY(const Widget &widget, int twips) {
    return twipsToPixels(twips, widget.logicalDpiY());
}

// A rectangle of the widget's own geometry type (QRect for a QWidget), in pixels.
template <class Widget>
auto twipsRect(const Widget &widget, int left, int top, int width, int height) {
    using Rect = std::remove_cvref_t<decltype(widget.geometry())>;
    return Rect{twipsX(widget, left), twipsY(widget, top), twipsX(widget, width), twipsY(widget, height)};
}

} // namespace qm
