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
#include <QThread>
#include <QUuid>

#include <algorithm>
#include <iterator>
#include <optional>
#include <system_error>
#include <thread>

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

// Pages `first` to `last` (excluded) as Qt's PDF writer paints them, before the navigation is
// added; each font and text is shaped once for the whole part.
bool paintPdf(const std::vector<Page> &pages, std::size_t first, std::size_t last, QIODevice &device,
              const QString &title) {
    QPdfWriter writer(&device);
    writer.setTitle(title);
    writer.setCreator(PdfCreator);
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    // Qt 6.8 writes a document identifier into the XMP metadata, a random one unless told: one
    // made from the title keeps the same input the same file.
    static const QUuid pdfNamespace(QStringLiteral("{5f0b7a3e-2c4d-4e8a-9b1f-7d6c3a2e1b40}"));
    writer.setDocumentId(QUuid::createUuidV5(pdfNamespace, title));
#endif
    // One device unit per twip: positions reach the PDF unscaled.
    writer.setResolution(static_cast<int>(TwipsPerInch));
    writer.setPageLayout(layoutFor(pages[first].geometry));
    QPainter painter;
    if (!painter.begin(&writer)) return false;
    ShapedRuns shaped(painter);
    for (std::size_t i = first; i < last; ++i) {
        if (i > first) {
            writer.setPageLayout(layoutFor(pages[i].geometry));
            writer.newPage();
        }
        paintPage(pages[i], painter, scaleForDpi(writer.resolution()), &shaped);
    }
    return painter.end();
}

// Qt's writer spends its time on each glyph (a text operator of its own) and on deflating each
// page, and no page depends on another, so parts of a long document are painted side by side,
// each by a writer of its own, and joined when the navigation is added. A part holds at least
// this many pages, since each part embeds its own subset of every font it uses.
constexpr std::size_t PagesPerPartAtLeast = 24;
constexpr std::size_t MostParts = 8;

std::size_t partCountFor(std::size_t pages) {
    const auto threads = static_cast<std::size_t>(std::max(1, QThread::idealThreadCount()));
    return std::clamp<std::size_t>(pages / PagesPerPartAtLeast, 1, std::min(threads, MostParts));
}

struct PaintedPdf {
    std::vector<QByteArray> parts;
    std::vector<std::vector<PdfLink>> links; // one list a page, when asked for
};

// The pages as PDF files of `parts` consecutive runs of pages, in their order, and with
// `landings` each page's links, collected by the thread that paints it; none when a part could
// not be painted.
std::optional<PaintedPdf> paintPdfParts(const std::vector<Page> &pages, const QString &title, std::size_t parts,
                                        const LinkLandings *landings) {
    struct Part {
        QByteArray file;
        std::vector<std::vector<PdfLink>> links;
        bool painted = false;
    };
    std::vector<Part> painted(parts);
    const auto paintPart = [&](std::size_t part) {
        const std::size_t first = pages.size() * part / parts;
        const std::size_t last = pages.size() * (part + 1) / parts;
        QBuffer buffer(&painted[part].file);
        try {
            painted[part].painted = buffer.open(QIODevice::WriteOnly) && paintPdf(pages, first, last, buffer, title);
            if (landings) painted[part].links = collectPdfLinks(pages, first, last, *landings);
        } catch (const std::exception &) {
            painted[part].painted = false; // out of memory in a worker must not end the program
        }
    };
    {
        std::vector<std::jthread> workers;
        for (std::size_t part = 1; part < parts; ++part) {
            try {
                workers.emplace_back(paintPart, part);
            } catch (const std::system_error &) {
                paintPart(part); // no thread to be had: this one paints it
            }
        }
        paintPart(0);
    }
    PaintedPdf pdf;
    for (Part &part : painted) {
        if (!part.painted) return std::nullopt;
        pdf.parts.push_back(std::move(part.file));
        std::move(part.links.begin(), part.links.end(), std::back_inserter(pdf.links));
    }
    return pdf;
}

} // namespace

void renderPage(const Page &page, QPainter &painter, double scale) { paintPage(page, painter, scale, nullptr); }

Expected<void> writePdf(const std::vector<Page> &pages, const QString &path, const QString &title) {
    if (pages.empty()) return Error{"there are no pages"};
    const LinkLandings landings = linkLandings(pages);
    auto painted = paintPdfParts(pages, title, partCountFor(pages.size()), &landings);
    if (!painted) return Error{"the PDF writer could not finish the file"};
    std::string bytes;
    try {
        bytes = addPdfNavigation(painted->parts, pages, painted->links,
                                 PdfInfo{title, QStringLiteral("Reference of COM type libraries"), PdfCreator});
    } catch (const std::exception &) {
        // The pages are all there; a PDF without its outline and links is better than none.
        // Parts are joined only with the navigation, so without it one writer paints them all.
        if (painted->parts.size() > 1) painted = paintPdfParts(pages, title, 1, nullptr);
        if (!painted) return Error{"the PDF writer could not finish the file"};
        bytes = painted->parts.front().toStdString();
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
