#include <qm/surface/Fonts.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace qm::surface {

QFont qtFont(const TextFont &described) {
    QFont font(described.family);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(described.pointSize * TwipsPerPoint))));
    font.setBold(described.bold);
    font.setItalic(described.italic);
    font.setUnderline(described.underline);
    font.setStrikeOut(described.strikethrough);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

MeasuredFont::MeasuredFont(const TextFont &font) : metrics_(qtFont(font)), lineSpacing_(metrics_.lineSpacing()) {}

double MeasuredFont::width(QStringView text) const {
    if (text.size() > LongestKeptText) return metrics_.horizontalAdvance(text.toString());
    if (const auto found = widths_.find(text); found != widths_.end()) return found->second;
    if (widths_.size() >= static_cast<std::size_t>(KeptTexts)) widths_.clear();
    const QString key = text.toString();
    const double measured = metrics_.horizontalAdvance(key);
    widths_.emplace(key, measured);
    return measured;
}

namespace {

// TextFont's == for the look-up of every measure: the scalars first, so that the other sizes and
// weights of a family are passed over without comparing it, and the family as views, one length
// check and one memcmp where QString's == compares as for an ordering.
bool sameFont(const TextFont &a, const TextFont &b) {
    return a.pointSize == b.pointSize && a.bold == b.bold && a.italic == b.italic && a.underline == b.underline &&
           a.strikethrough == b.strikethrough && QStringView(a.family) == QStringView(b.family);
}

// The fonts measured last, per thread. A document uses a handful of fonts at a time and asks for
// the one it asked for last most often, so that one is tried first; the others stay where they
// are (moving the most recent to the front moved strings at every change of font) and carry the
// time of their last use, so that the least recently used one is replaced.
struct KeptFonts {
    struct Kept {
        TextFont font;
        std::shared_ptr<const MeasuredFont> measured;
        std::uint64_t lastUse = 0;
    };
    static constexpr std::size_t Capacity = 24;
    std::vector<Kept> fonts;
    std::size_t last = 0;
    std::uint64_t clock = 0;

    const std::shared_ptr<const MeasuredFont> &use(std::size_t i) {
        last = i;
        fonts[i].lastUse = ++clock;
        return fonts[i].measured;
    }
};

} // namespace

std::shared_ptr<const MeasuredFont> measuredFont(const TextFont &font) {
    thread_local KeptFonts kept;
    std::vector<KeptFonts::Kept> &fonts = kept.fonts;
    if (kept.last < fonts.size() && sameFont(fonts[kept.last].font, font)) return kept.use(kept.last);
    for (std::size_t i = 0; i < fonts.size(); ++i)
        if (sameFont(fonts[i].font, font)) return kept.use(i);
    KeptFonts::Kept made{font, std::make_shared<const MeasuredFont>(font)};
    if (fonts.size() < KeptFonts::Capacity) {
        fonts.push_back(std::move(made));
        return kept.use(fonts.size() - 1);
    }
    const auto oldest = std::min_element(fonts.begin(), fonts.end(),
                                         [](const auto &a, const auto &b) { return a.lastUse < b.lastUse; });
    *oldest = std::move(made);
    return kept.use(static_cast<std::size_t>(oldest - fonts.begin()));
}

QFontMetricsF fontMetrics(const TextFont &described) { return measuredFont(described)->metrics(); }

QColor qtColor(Rgb rgb) {
    return QColor(static_cast<int>(rgb & 0xFFu), static_cast<int>((rgb >> 8) & 0xFFu),
                  static_cast<int>((rgb >> 16) & 0xFFu));
}

} // namespace qm::surface
