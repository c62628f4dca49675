#include <qm/surface/PageBands.h>

#include <qm/surface/Fonts.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace qm::surface {

namespace {

// "left|centre|right"; a text without "|" is all left section, and any further "|" stays part
// of the right section.
std::array<QString, 3> splitSections(const QString &text) {
    std::array<QString, 3> sections;
    const qsizetype first = text.indexOf(u'|');
    if (first < 0) {
        sections[0] = text;
        return sections;
    }
    sections[0] = text.left(first);
    const qsizetype second = text.indexOf(u'|', first + 1);
    if (second < 0) {
        sections[1] = text.mid(first + 1);
    } else {
        sections[1] = text.mid(first + 1, second - first - 1);
        sections[2] = text.mid(second + 1);
    }
    return sections;
}

PageBand layoutBandUncached(const QString &text, const TextFont &font, Rgb color, double bandTop, double bandHeight,
                            double left, double right) {
    PageBand band{text, {}};
    const std::shared_ptr<const MeasuredFont> measured = measuredFont(font);
    const QFontMetricsF &metrics = measured->metrics();
    const double top = bandTop + (bandHeight - metrics.height()) / 2;
    std::array<QString, 3> sections = splitSections(text);
    // A blank section ("{Blank}" is one space) draws nothing.
    for (QString &section : sections)
        if (section.trimmed().isEmpty()) section.clear();
    std::array<double, 3> widths{};
    for (std::size_t i = 0; i < sections.size(); ++i) widths[i] = measured->width(sections[i]);

    // The centre keeps its place; a side section too long for the room beside it loses its far
    // end (the left one) or its beginning (the right one: a path keeps its file name), so that
    // sections never overlap.
    constexpr double SectionGap = 120;
    const double centreWidth = std::min(widths[1], right - left);
    const double centreLeft = left + (right - left - centreWidth) / 2;
    double leftRoom = sections[1].isEmpty() ? right - left : centreLeft - SectionGap - left;
    double rightRoom = sections[1].isEmpty() ? right - left : right - (centreLeft + centreWidth + SectionGap);
    if (sections[1].isEmpty() && !sections[0].isEmpty()) rightRoom = right - left - widths[0] - SectionGap;
    leftRoom = std::max(0.0, leftRoom);
    rightRoom = std::max(0.0, rightRoom);
    // A section that fits is what eliding would give back; only one that does not is elided.
    const auto elide = [&](std::size_t i, Qt::TextElideMode mode, double room) {
        if (widths[i] <= room) return;
        sections[i] = metrics.elidedText(sections[i], mode, room);
        widths[i] = measured->width(sections[i]);
    };
    elide(0, Qt::ElideRight, leftRoom);
    elide(1, Qt::ElideRight, right - left);
    elide(2, Qt::ElideLeft, rightRoom);

    for (std::size_t i = 0; i < sections.size(); ++i) {
        if (sections[i].isEmpty()) continue;
        const double width = widths[i];
        const double x = i == 0 ? left : i == 1 ? left + (right - left - width) / 2 : right - width;
        band.runs.push_back(TextRun{x, top, top + metrics.ascent(), width, sections[i], font, color});
    }
    return band;
}

// A page is dressed again whenever its header, footer or border changes, and most pages carry the
// bands of the page before (only the page number differs): the bands laid out last are kept, so
// that the same band is not elided and measured again.
PageBand layoutBand(const QString &text, const TextFont &font, Rgb color, double bandTop, double bandHeight,
                    double left, double right) {
    struct Kept {
        QString text;
        TextFont font;
        Rgb color;
        double bandTop, bandHeight, left, right;
        PageBand band;
    };
    constexpr std::size_t KeptBands = 8;
    thread_local std::vector<Kept> kept;
    for (const Kept &k : kept)
        if (k.text == text && k.font == font && k.color == color && k.bandTop == bandTop &&
            k.bandHeight == bandHeight && k.left == left && k.right == right)
            return k.band;
    if (kept.size() >= KeptBands) kept.erase(kept.begin());
    kept.push_back({text, font, color, bandTop, bandHeight, left, right,
                    layoutBandUncached(text, font, color, bandTop, bandHeight, left, right)});
    return kept.back().band;
}

// x of the line between column `column` and the next: the middle of the gap between them.
double columnGapMiddle(const PageGeometry &g, int column) {
    const int columns = std::max(1, g.columns);
    const double area = g.width - g.marginLeft - g.marginRight;
    const double width = (area - (columns - 1) * g.columnSpacing) / columns;
    return g.marginLeft + column * width + (column - 0.5) * g.columnSpacing;
}

std::vector<LineOp> borderLines(const PageGeometry &g, int kind, double gap, double penWidth, Rgb color) {
    const double left = g.marginLeft - gap;
    const double right = g.width - g.marginRight + gap;
    const double top = g.marginTop - gap;
    const double bottom = g.height - g.marginBottom + gap;
    const bool box = kind == 4 || kind == 7;
    const bool topLine = box || kind == 2 || kind == 3 || kind == 6;
    const bool bottomLine = box || kind == 1 || kind == 3 || kind == 6;
    const bool columnLines = kind >= 5 && kind <= 7;
    std::vector<LineOp> found;
    if (topLine) found.push_back(LineOp{left, top, right, top, penWidth, color});
    if (bottomLine) found.push_back(LineOp{left, bottom, right, bottom, penWidth, color});
    if (box) {
        found.push_back(LineOp{left, top, left, bottom, penWidth, color});
        found.push_back(LineOp{right, top, right, bottom, penWidth, color});
    }
    if (columnLines)
        for (int column = 1; column < g.columns; ++column) {
            const double x = columnGapMiddle(g, column);
            found.push_back(LineOp{x, top, x, bottom, penWidth, color});
        }
    return found;
}

} // namespace

void PageBands::setHeaderText(const QString &text) {
    headerText_ = text;
    if (Page *page = document_.openPage()) dressPage(*page);
}

void PageBands::setFooterText(const QString &text) {
    footerText_ = text;
    if (Page *page = document_.openPage()) dressPage(*page);
}

void PageBands::setPageBorder(int kind) {
    pageBorder_ = std::clamp(kind, 0, 7);
    if (Page *page = document_.openPage()) dressPage(*page);
}

void PageBands::dressPage(Page &page) const {
    page.border = pageBorder_;
    page.borderLines = borderLines(page.geometry, pageBorder_, BorderGap, pen_.PenWidth(), pen_.PenColor());
    const PageGeometry &g = page.geometry;
    const double left = g.marginLeft;
    const double right = g.width - g.marginRight;
    page.header = layoutBand(headerText_, headerFont_, headerColor_, 0, g.marginTop, left, right);
    page.footer =
        layoutBand(footerText_, headerFont_, headerColor_, g.height - g.marginBottom, g.marginBottom, left, right);
}

} // namespace qm::surface
