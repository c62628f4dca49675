#include <qm/surface/PageRenderer.h>

#include <qm/surface/Fonts.h>

#include "OutputFile.h"
#include "PdfNavigation.h"
#include "ShapedRuns.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QPrinter>

#include <algorithm>

#include "AtomicFileDevice.h"

namespace qm::surface {

namespace {

const QString PdfCreator = QStringLiteral("Quillmark");

void drawRun(QPainter &painter, const TextRun &run) {
    if (isContinuationMark(run)) {
        // As the glyph's outline: it looks the same, but a reader who copies the wrapped line
        // out of a PDF does not get the mark in the middle of the declaration.
        QPainterPath outline;
        outline.addText(QPointF(run.x, run.baseline), qtFont(run.font), run.text);
        painter.fillPath(outline, qtColor(run.color));
        return;
    }
    painter.setFont(qtFont(run.font));
    painter.setPen(qtColor(run.color));
    painter.drawText(QPointF(run.x, run.baseline), run.text);
}

// Paints one page; with `shaped`, runs are drawn from glyphs shaped once for the whole output.
struct DrawOpPainter {
    QPainter &painter;
    double scale;
    ShapedRuns *shaped = nullptr;

    void operator()(const TextRun &run) const {
        // The continuation mark is drawn as an outline, which shaped glyphs would not be.
        if (shaped && !isContinuationMark(run)) {
            shaped->draw(run);
            return;
        }
        if (shaped) shaped->flush();
        drawRun(painter, run);
    }
    void operator()(const LineOp &line) const {
        if (shaped) shaped->flush();
        // At least one device unit wide, so that a hairline stays visible when zoomed out.
        QPen pen(qtColor(line.color));
        pen.setWidthF(std::max(line.penWidth, 1.0 / scale));
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        painter.drawLine(QPointF(line.x1, line.y1), QPointF(line.x2, line.y2));
    }
};

QPageLayout layoutFor(const PageGeometry &geometry) {
    const QPageSize size(QSizeF(geometry.width / TwipsPerPoint, geometry.height / TwipsPerPoint), QPageSize::Point,
                         QString(), QPageSize::ExactMatch);
    return QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point);
}

void paintPage(const Page &page, QPainter &painter, double scale, ShapedRuns *shaped) {
    painter.save();
    painter.scale(scale, scale);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (const PictureOp &picture : page.pictures)
        painter.drawImage(QRectF(QPointF(picture.left, picture.top), QPointF(picture.right, picture.bottom)),
                          picture.image);
    const DrawOpPainter draw{painter, scale, shaped};
    for (const DrawOp &op : page.ops) std::visit(draw, op);
    for (const LineOp &line : page.borderLines) draw(line);
    for (const TextRun &run : page.header.runs) draw(run);
    for (const TextRun &run : page.footer.runs) draw(run);
    if (shaped) shaped->flush();
    painter.restore();
}

// The pages as Qt's PDF writer paints them, before the navigation is added; each font and
// text is shaped once for the whole document.
bool paintPdf(const std::vector<Page> &pages, QIODevice &device, const QString &title) {
    QPdfWriter writer(&device);
    writer.setTitle(title);
    writer.setCreator(PdfCreator);
    // One device unit per twip: positions reach the PDF unscaled.
    writer.setResolution(static_cast<int>(TwipsPerInch));
    writer.setPageLayout(layoutFor(pages.front().geometry));
    QPainter painter;
    if (!painter.begin(&writer)) return false;
    ShapedRuns shaped(painter);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (i > 0) {
            writer.setPageLayout(layoutFor(pages[i].geometry));
            writer.newPage();
        }
        paintPage(pages[i], painter, scaleForDpi(writer.resolution()), &shaped);
    }
    return painter.end();
}

} // namespace

void renderPage(const Page &page, QPainter &painter, double scale) { paintPage(page, painter, scale, nullptr); }

Expected<void> writePdf(const std::vector<Page> &pages, const QString &path, const QString &title) {
    if (pages.empty()) return Error{"there are no pages"};
    QBuffer qtPdf;
    if (!qtPdf.open(QIODevice::WriteOnly) || !paintPdf(pages, qtPdf, title))
        return Error{"the PDF writer could not finish the file"};
    std::string bytes;
    try {
        bytes = addPdfNavigation(qtPdf.data(), pages,
                                 PdfInfo{title, QStringLiteral("Reference of COM type libraries"), PdfCreator});
    } catch (const std::exception &) {
        // The pages are all there; a PDF without its outline and links is better than none.
        bytes = qtPdf.data().toStdString();
    }
    // Replaced only when written whole: a full disk or a killed run leaves the earlier file.
    return writeOutputFile(path, bytes);
}

bool printPages(const std::vector<Page> &pages, QPrinter &printer, int firstPage, int lastPage) {
    const int first = std::max(1, firstPage);
    const int last = std::min(static_cast<int>(pages.size()), lastPage);
    if (first > last) return false;
    printer.setFullPage(true);
    printer.setPageLayout(layoutFor(pages[static_cast<std::size_t>(first - 1)].geometry));
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    for (int number = first; number <= last; ++number) {
        const Page &page = pages[static_cast<std::size_t>(number - 1)];
        if (number > first) {
            printer.setPageLayout(layoutFor(page.geometry));
            printer.newPage();
        }
        renderPage(page, painter, scaleForDpi(printer.resolution()) * page.outputScale / 100.0);
    }
    return painter.end();
}

} // namespace qm::surface
