#include <qm/surface/Fonts.h>

#include <algorithm>
#include <cmath>

namespace qm::surface {

QFont qtFont(const FontSpec &spec)
{
    QFont font(spec.family);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(spec.pointSize * TwipsPerPoint))));
    font.setBold(spec.bold);
    font.setItalic(spec.italic);
    font.setUnderline(spec.underline);
    font.setStrikeOut(spec.strikethrough);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QFontMetricsF fontMetrics(const FontSpec &spec) { return QFontMetricsF(qtFont(spec)); }

QColor qtColor(Rgb rgb)
{
    return QColor(static_cast<int>(rgb & 0xFFu), static_cast<int>((rgb >> 8) & 0xFFu),
                  static_cast<int>((rgb >> 16) & 0xFFu));
}

} // namespace qm::surface
