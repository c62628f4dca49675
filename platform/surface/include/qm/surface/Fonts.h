#pragma once
// The one place where a TextFont becomes a Qt font. Layout measures and every output draws with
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
#include <QString>
#include <QStringView>

#include <memory>
#include <unordered_map>

namespace qm::surface {

QFont qtFont(const TextFont &font);

// The measurements of one font. Documents measure the same few fonts and the same short texts
// (keywords, type names, spaces) over and over, and shaping a text costs far more than looking
// its width up, so widths of short texts are kept.
class MeasuredFont {
public:
    explicit MeasuredFont(const TextFont &font);
    const QFontMetricsF &metrics() const { return metrics_; }
    double lineSpacing() const { return lineSpacing_; }
    double width(QStringView text) const;

private:
    // Looked up by view, so that a width already kept costs no copy of the text.
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(QStringView text) const { return qHash(text); }
    };
    struct TextEqual {
        using is_transparent = void;
        bool operator()(QStringView a, QStringView b) const { return a == b; }
    };
    // A footer's path, a long declaration or a table cell comes back on every page or row, and
    // keeping a text costs a copy and a hash where shaping it costs some thousand times more, so
    // only texts as long as a paragraph go unkept.
    static constexpr qsizetype LongestKeptText = 256;
    // Enough for the distinct names of a large library, so that the widths are not dropped and
    // measured again in the middle of a document.
    static constexpr qsizetype KeptTexts = 32768;
    QFontMetricsF metrics_;
    double lineSpacing_;
    mutable std::unordered_map<QString, double, TextHash, TextEqual> widths_;
};

// The measurements of `font`, from a small per-thread cache of the fonts used last.
std::shared_ptr<const MeasuredFont> measuredFont(const TextFont &font);

// Metrics of qtFont(font); all values are twips.
QFontMetricsF fontMetrics(const TextFont &font);

QColor qtColor(Rgb rgb);

} // namespace qm::surface
