#pragma once
// What the surface tests share: reading the text runs and lines back out of a page.

#include <qm/surface/PageModel.h>
#include <qm/surface/PageRenderer.h>
#include <qm/surface/Surface.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QStringList>

#include <utility>
#include <variant>
#include <vector>

namespace qm::surface::testing {

inline std::vector<TextRun> textRuns(const Page &page) {
    std::vector<TextRun> runs;
    for (const DrawOp &op : page.ops)
        if (const auto *run = std::get_if<TextRun>(&op)) runs.push_back(*run);
    return runs;
}

inline std::vector<LineOp> lines(const Page &page) {
    std::vector<LineOp> found;
    for (const DrawOp &op : page.ops)
        if (const auto *line = std::get_if<LineOp>(&op)) found.push_back(*line);
    return found;
}

// Text of every run on every page, joined by single spaces, to compare with what was written.
inline QString allText(const Surface &surface) {
    QStringList parts;
    for (const Page &page : surface.pages())
        for (const TextRun &run : textRuns(page)) parts << run.text;
    return parts.join(u' ');
}

// Hand-made page content for the writer tests: a run at a baseline (100 twips per character),
// a page of runs, and a font description.
inline TextRun run(double x, double baseline, const QString &text, TextFont font = {}, Rgb color = 0) {
    TextRun r;
    r.x = x;
    r.top = baseline - 200;
    r.baseline = baseline;
    r.width = 100.0 * static_cast<double>(text.size());
    r.text = text;
    r.font = std::move(font);
    r.color = color;
    return r;
}

inline Page pageOf(std::vector<TextRun> runs) {
    Page page;
    for (TextRun &r : runs) page.ops.emplace_back(std::move(r));
    return page;
}

inline LineOp lineOp(double x1, double y1, double x2, double y2, double penWidth = 15, Rgb color = 0) {
    return LineOp{x1, y1, x2, y2, penWidth, color};
}

// The picture tests' image: two colours, so that a picture read back upside down or as another
// image shows.
inline QImage testImage() {
    QImage image(4, 2, QImage::Format_RGB32);
    image.fill(QColor(0, 0, 255));
    image.setPixelColor(0, 0, QColor(255, 0, 0));
    return image;
}

// `page` painted on white at `dpi`, as the preview paints it.
inline QImage renderedPage(const Page &page, double dpi) {
    const double scale = scaleForDpi(dpi);
    QImage image(static_cast<int>(page.geometry.width * scale), static_cast<int>(page.geometry.height * scale),
                 QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    renderPage(page, painter, scale);
    painter.end();
    return image;
}

inline TextFont font(const QString &family, double size, bool bold = false, bool italic = false, bool underline = false,
                     bool strike = false) {
    TextFont f;
    f.family = family;
    f.pointSize = size;
    f.bold = bold;
    f.italic = italic;
    f.underline = underline;
    f.strikethrough = strike;
    return f;
}

} // namespace qm::surface::testing
