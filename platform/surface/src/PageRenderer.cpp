#include <qm/surface/PageRenderer.h>

#include <qm/AtomicFile.h>
#include <qm/surface/Fonts.h>

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <algorithm>

#include "AtomicFileDevice.h"

namespace qm::surface {

namespace {

void drawRun(QPainter &painter, const TextRun &run)
{
    painter.setFont(qtFont(run.font));
    painter.setPen(qtColor(run.color));
    painter.drawText(QPointF(run.x, run.baseline), run.text);
}

struct DrawOpPainter {
    QPainter &painter;
    double scale;

    void operator()(const TextRun &run) const { drawRun(painter, run); }
    void operator()(const LineOp &line) const
    {
        // At least one device unit wide, so that a hairline stays visible when zoomed out.
        QPen pen(qtColor(line.color));
        pen.setWidthF(std::max(line.penWidth, 1.0 / scale));
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        painter.drawLine(QPointF(line.x1, line.y1), QPointF(line.x2, line.y2));
    }
};

QPageLayout layoutFor(const PageGeometry &geometry)
{
    const QPageSize size(QSizeF(geometry.width / TwipsPerPoint, geometry.height / TwipsPerPoint),
                         QPageSize::Point, QString(), QPageSize::ExactMatch);
    return QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Point);
}

} // namespace

void renderPage(const Page &page, QPainter &painter, double scale)
{
    painter.save();
    painter.scale(scale, scale);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (const PictureOp &picture : page.pictures)
        painter.drawImage(QRectF(QPointF(picture.left, picture.top), QPointF(picture.right, picture.bottom)),
                          picture.image);
    const DrawOpPainter draw{painter, scale};
    for (const DrawOp &op : page.ops) std::visit(draw, op);
    for (const LineOp &line : page.borderLines) draw(line);
    for (const TextRun &run : page.header.runs) drawRun(painter, run);
    for (const TextRun &run : page.footer.runs) drawRun(painter, run);
    painter.restore();
}

bool writePdf(const std::vector<Page> &pages, const QString &path, const QString &title, QString *error)
{
    const auto failed = [error](const QString &reason) {
        if (error) *error = reason;
        return false;
    };
    if (pages.empty()) return failed(QStringLiteral("there are no pages"));
    // Streamed to a temporary that replaces the file only when whole: a full disk or a killed
    // run leaves the earlier file, never a truncated PDF under its name.
    AtomicFile file(path.toStdString());
    if (!file.open()) return failed(QString::fromStdString(file.error()));
    AtomicFileDevice device(file);
    device.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&device);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Quillmark"));
        // One device unit per twip: positions reach the PDF unscaled.
        writer.setResolution(static_cast<int>(TwipsPerInch));
        writer.setPageLayout(layoutFor(pages.front().geometry));
        QPainter painter;
        if (!painter.begin(&writer)) return failed(QStringLiteral("the PDF writer could not start"));
        for (std::size_t i = 0; i < pages.size(); ++i) {
            if (i > 0) {
                writer.setPageLayout(layoutFor(pages[i].geometry));
                writer.newPage();
            }
            renderPage(pages[i], painter, scaleForDpi(writer.resolution()));
        }
        if (!painter.end()) file.fail("the PDF writer could not finish the file");
    }
    device.flushBuffer();
    if (!file.commit()) return failed(QString::fromStdString(file.error()));
    return true;
}

bool printPages(const std::vector<Page> &pages, QPrinter &printer, int firstPage, int lastPage)
{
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
