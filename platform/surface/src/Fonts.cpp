#include <qm/surface/Fonts.h>

#include <algorithm>
#include <cmath>

namespace qm::surface {

QFont qtFont(const FontSpec &described)
{
    QFont font(described.family);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(described.pointSize * TwipsPerPoint))));
    font.setBold(described.bold);
    font.setItalic(described.italic);
    font.setUnderline(described.underline);
    font.setStrikeOut(described.strikethrough);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QFontMetricsF fontMetrics(const FontSpec &described) { return QFontMetricsF(qtFont(described)); }

QColor qtColor(Rgb rgb)
{
    return QColor(static_cast<int>(rgb & 0xFFu), static_cast<int>((rgb >> 8) & 0xFFu),
                  static_cast<int>((rgb >> 16) & 0xFFu));
}

} // namespace qm::surface
