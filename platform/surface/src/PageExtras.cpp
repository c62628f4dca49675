/*
 * Turns a laid-out page into the pieces a flowing export needs. The column functions share one
 * model of equal columns separated by a fixed gap, and horizontalRules uses it to file each level
 * line under a column before sorting. The border functions derive sides from a kind number and the
 * pen from the page's own lines. PngCache keeps encoded pictures between calls, while the other
 * functions hold no state.
 */
#include "PageExtras.h"

#include <qm/surface/Surface.h>

#include <QBuffer>

#include <algorithm>
#include <cmath>
#include <variant>

namespace qm::surface {

namespace {

// Ends of a line closer than this (twips) in height count as one height: positions carry rounding.
constexpr double LevelTolerance = 1.0;

} // namespace

double columnWidth(const PageGeometry &g) {
    // A count below 1 is taken as 1, which keeps the division valid.
    const int columns = std::max(1, g.columns);
    const double area = g.width - g.marginLeft - g.marginRight;
    return (area - (columns - 1) * g.columnSpacing) / columns;
}

double columnLeftEdge(const PageGeometry &g, int column) {
    return g.marginLeft + column * (columnWidth(g) + g.columnSpacing);
}

int columnAt(const PageGeometry &g, double x) {
    const int columns = std::max(1, g.columns);
    const double pitch = columnWidth(g) + g.columnSpacing;
    // A pitch of zero or less, from margins wider than the page, cannot be divided into columns.
    if (columns == 1 || pitch <= 0) return 0;
    // With a left margin of 1440, columns 4320 wide and a gap of 720, x = 6120 gives 5040 / 5040,
    // so column 1, although its text starts at 6480.
    const double offset = x - g.marginLeft + g.columnSpacing / 2;
    return std::clamp(static_cast<int>(std::floor(offset / pitch)), 0, columns - 1);
}

std::vector<HorizontalRule> horizontalRules(const Page &page) {
    std::vector<HorizontalRule> rules;
    for (const DrawOp &op : page.ops) {
        const auto *line = std::get_if<LineOp>(&op);
        if (!line || std::abs(line->y2 - line->y1) > LevelTolerance) continue;
        const double left = std::min(line->x1, line->x2);
        const double right = std::max(line->x1, line->x2);
        if (right - left <= 0) continue;
        // The left end decides the column, so a rule spanning several is listed once, under its
        // first.
        rules.push_back(HorizontalRule{columnAt(page.geometry, left), (line->y1 + line->y2) / 2, left, right,
                                       line->penWidth, line->color});
    }
    std::stable_sort(rules.begin(), rules.end(), [](const HorizontalRule &a, const HorizontalRule &b) {
        return a.column != b.column ? a.column < b.column : a.y < b.y;
    });
    return rules;
}

// As the surface's borderLines: 1 bottom, 2 top, 3 top and bottom, 4 box, 5 columns, 6 columns,
// top and bottom, 7 box and columns.
BorderSides borderSides(int kind) {
    const bool box = kind == 4 || kind == 7;
    BorderSides sides;
    sides.top = box || kind == 2 || kind == 3 || kind == 6;
    sides.bottom = box || kind == 1 || kind == 3 || kind == 6;
    sides.left = box;
    sides.right = box;
    // Kind 5 sets this flag alone, so any() is false for it.
    sides.betweenColumns = kind >= 5 && kind <= 7;
    return sides;
}

BorderPen borderPen(const Page &page) {
    if (page.borderLines.empty()) return {};
    const LineOp &first = page.borderLines.front();
    return BorderPen{first.penWidth, first.color};
}

double borderGap() { return Surface::BorderGap; }

const QByteArray &PngCache::png(const QImage &image) {
    const auto found = encoded_.find(image.cacheKey());
    if (found != encoded_.end()) return found->second;
    QByteArray bytes;
    if (!image.isNull()) {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG")) bytes.clear();
    }
    // Failures are stored as empty bytes too and not tried again. The returned reference survives
    // later insertions, since unordered_map does not move its elements.
    return encoded_.emplace(image.cacheKey(), std::move(bytes)).first->second;
}

} // namespace qm::surface
