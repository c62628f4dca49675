#pragma once
// The one place where a FontSpec becomes a Qt font. Layout measures and every output draws with
// this same QFont, so that what is measured is what is printed.
//
// The font is sized in pixels of one twip each (10 points = 200 pixels): metrics in pixels do not
// depend on a device's resolution, so layout is the same with or without a screen, and a painter
// scaled to twips draws it at the right size on any device. Sizes resolve to whole twips
// (1/20 point). Hinting is off, so advances scale linearly with the size.

#include <qm/surface/PageModel.h>

#include <QColor>
#include <QFont>
#include <QFontMetricsF>

namespace qm::surface {

QFont qtFont(const FontSpec &font);

// Metrics of qtFont(font); all values are twips.
QFontMetricsF fontMetrics(const FontSpec &font);

QColor qtColor(Rgb rgb);

} // namespace qm::surface
