/*
 * Draws text runs from cached glyphs, batching neighbours into one painter call. draw() finds the
 * run's font through runsOf(), has shape() lay out a text the first time that font meets it, and
 * appends the glyphs to the pending lists. flush() paints and empties those lists, so one must
 * follow the final draw().
 */
#include "ShapedRuns.h"

#include <qm/surface/Fonts.h>

#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

namespace qm::surface {

// The reference lasts only until the next call that adds a font, since push_back may move the
// entries.
ShapedRuns::FontRuns &ShapedRuns::runsOf(const TextFont &font) {
    for (FontRuns &known : fonts_)
        if (known.font == font) return known;
    fonts_.push_back(FontRuns{font, qtFont(font), {}});
    return fonts_.back();
}

QList<QGlyphRun> ShapedRuns::shape(const QString &text, const QFont &font) {
    // One line, left to right, spaces kept: what drawText shapes for a run.
    QTextLayout layout(text, font);
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    option.setWrapMode(QTextOption::NoWrap);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid()) return {};
    QList<QGlyphRun> runs = line.glyphRuns();
    const double baseline = line.ascent();
    for (QGlyphRun &run : runs) {
        QList<QPointF> positions = run.positions();
        // Layout positions count from the line's top: with an ascent of 12, a glyph at y 12 moves
        // to 0.
        for (QPointF &position : positions) position.ry() -= baseline;
        run.setPositions(positions);
    }
    return runs;
}

void ShapedRuns::draw(const TextRun &run) {
    if (run.font.underline || run.font.strikethrough) {
        // Waiting glyphs go first, so that this directly drawn text keeps its place in the
        // painting order.
        flush();
        painter_.setPen(qtColor(run.color));
        painter_.setFont(qtFont(run.font));
        painter_.drawText(QPointF(run.x, run.baseline), run.text);
        return;
    }
    FontRuns &font = runsOf(run.font);
    auto found = font.glyphs.find(run.text);
    if (found == font.glyphs.end()) found = font.glyphs.emplace(run.text, shape(run.text, font.qtFont)).first;
    const QPointF origin(run.x, run.baseline);
    for (const QGlyphRun &glyphs : found->second) {
        // Checked per glyph run, because one text can shape into several raw fonts when its font
        // lacks some characters.
        if (!pendingGlyphs_.isEmpty() && (pendingFont_ != glyphs.rawFont() || pendingColor_ != run.color)) flush();
        if (pendingGlyphs_.isEmpty()) {
            pendingFont_ = glyphs.rawFont();
            pendingColor_ = run.color;
        }
        pendingGlyphs_.append(glyphs.glyphIndexes());
        // The sum drawGlyphRun would make of the run's origin and the glyph's place.
        for (const QPointF &position : glyphs.positions()) pendingPositions_.append(origin + position);
    }
}

void ShapedRuns::flush() {
    if (pendingGlyphs_.isEmpty()) return;
    QGlyphRun glyphs;
    glyphs.setRawFont(pendingFont_);
    glyphs.setGlyphIndexes(pendingGlyphs_);
    glyphs.setPositions(pendingPositions_);
    painter_.setPen(qtColor(pendingColor_));
    // The positions already include each run's origin, hence the zero point.
    painter_.drawGlyphRun(QPointF(0, 0), glyphs);
    pendingGlyphs_.clear();
    pendingPositions_.clear();
}

} // namespace qm::surface
