#include <qm/surface/Fonts.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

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

MeasuredFont::MeasuredFont(const FontSpec &font) : metrics_(qtFont(font)), lineSpacing_(metrics_.lineSpacing()) {}

double MeasuredFont::width(QStringView text) const
{
    if (text.size() > LongestKeptText) return metrics_.horizontalAdvance(text.toString());
    if (const auto found = widths_.find(text); found != widths_.end()) return found->second;
    if (widths_.size() >= static_cast<std::size_t>(KeptTexts)) widths_.clear();
    const QString key = text.toString();
    const double measured = metrics_.horizontalAdvance(key);
    widths_.emplace(key, measured);
    return measured;
}

namespace {

// FontSpec's == for the look-up of every measure: the scalars first, so that the other sizes and
// weights of a family are passed over without comparing it, and the family as views, one length
// check and one memcmp where QString's == compares as for an ordering.
bool sameFont(const FontSpec &a, const FontSpec &b)
{
    return a.pointSize == b.pointSize && a.bold == b.bold && a.italic == b.italic && a.underline == b.underline
           && a.strikethrough == b.strikethrough && QStringView(a.family) == QStringView(b.family);
}

} // namespace

std::shared_ptr<const MeasuredFont> measuredFont(const FontSpec &font)
{
    // Most recently used first; a document uses a handful of fonts at a time.
    constexpr std::size_t KeptFonts = 24;
    thread_local std::vector<std::pair<FontSpec, std::shared_ptr<const MeasuredFont>>> fonts;
    for (std::size_t i = 0; i < fonts.size(); ++i) {
        if (sameFont(fonts[i].first, font)) {
            if (i > 0) std::rotate(fonts.begin(), fonts.begin() + static_cast<std::ptrdiff_t>(i),
                                   fonts.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            return fonts.front().second;
        }
    }
    if (fonts.size() >= KeptFonts) fonts.pop_back();
    fonts.emplace(fonts.begin(), font, std::make_shared<const MeasuredFont>(font));
    return fonts.front().second;
}

QFontMetricsF fontMetrics(const FontSpec &described) { return measuredFont(described)->metrics(); }

QColor qtColor(Rgb rgb)
{
    return QColor(static_cast<int>(rgb & 0xFFu), static_cast<int>((rgb >> 8) & 0xFFu),
                  static_cast<int>((rgb >> 16) & 0xFFu));
}

} // namespace qm::surface
