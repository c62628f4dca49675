#pragma once
// Text runs shaped once and drawn together. A document repeats its keywords, type names and page
// furniture thousands of times, and shaping a run costs far more than drawing its glyphs: the
// glyphs of every font and text drawn are kept and drawn again without shaping. Each text item
// a PDF painter draws costs a text object, a font selection and a pen and brush state of its own,
// so consecutive runs of one font and colour are drawn as one item of all their glyphs, each
// glyph where its own run put it.

#include <qm/surface/PageModel.h>

#include <QFont>
#include <QGlyphRun>
#include <QList>
#include <QPointF>
#include <QRawFont>
#include <QString>

#include <unordered_map>
#include <vector>

class QPainter;

namespace qm::surface {

class ShapedRuns {
public:
    explicit ShapedRuns(QPainter &painter) : painter_(painter) {}

    // Draws `run` as QPainter::drawText would: the same glyphs at the same positions, perhaps
    // only at the next flush(). Underlined and struck-out runs are drawn by drawText itself,
    // which draws those lines as wide as the text's advance.
    void draw(const TextRun &run);
    // Draws what is waiting; before anything else is painted, so that the order stays.
    void flush();

private:
    struct FontRuns {
        TextFont font;
        QFont qtFont;
        std::unordered_map<QString, QList<QGlyphRun>> glyphs; // positions from the run's origin on its baseline
    };
    FontRuns &runsOf(const TextFont &font);
    static QList<QGlyphRun> shape(const QString &text, const QFont &font);

    QPainter &painter_;
    std::vector<FontRuns> fonts_;
    // Glyphs waiting to be drawn: one raw font and one colour, at their places on the page.
    QRawFont pendingFont_;
    Rgb pendingColor_ = 0;
    QList<quint32> pendingGlyphs_;
    QList<QPointF> pendingPositions_;
};

} // namespace qm::surface
