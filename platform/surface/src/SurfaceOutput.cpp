// The surface's outputs beyond layout: the export written at EndDocument, printing, the printer
// set-up and the preview settings.
#include <qm/surface/Surface.h>

#include <qm/Failure.h>
#include <qm/surface/HtmlWriter.h>
#include <qm/surface/PageRenderer.h>
#include <qm/surface/RtfWriter.h>

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <utility>

#include "OutputFile.h"

namespace qm::surface {

namespace {

// The numbers automation controls raise for a bad property value and a printer fault, so that
// callers reporting them show the familiar codes.
constexpr std::int32_t InvalidPropertyValue = 380;
constexpr std::int32_t PrinterError = 482;
constexpr std::int32_t FileAccessError = 75;

struct PaperEntry {
    int paper;
    QPageSize::PageSizeId id;
};

// Windows paper numbers; the small and extra variants Windows lists share their sheet's size.
constexpr PaperEntry PaperTable[] = {
    {1, QPageSize::Letter},          {2, QPageSize::Letter},
    {3, QPageSize::Tabloid},         {4, QPageSize::Ledger},
    {5, QPageSize::Legal},           {6, QPageSize::Statement},
    {7, QPageSize::ExecutiveStandard}, {8, QPageSize::A3},
    {9, QPageSize::A4},              {10, QPageSize::A4},
    {11, QPageSize::A5},             {12, QPageSize::JisB4},
    {13, QPageSize::JisB5},          {14, QPageSize::FanFoldGermanLegal},
    {15, QPageSize::Quarto},         {16, QPageSize::Imperial10x14},
    {17, QPageSize::Tabloid},        {18, QPageSize::Note},
    {19, QPageSize::Envelope9},      {20, QPageSize::Comm10E},
    {21, QPageSize::Envelope11},     {22, QPageSize::Envelope12},
    {23, QPageSize::Envelope14},     {27, QPageSize::DLE},
    {28, QPageSize::C5E},            {29, QPageSize::EnvelopeC3},
    {30, QPageSize::EnvelopeC4},     {31, QPageSize::EnvelopeC6},
    {34, QPageSize::EnvelopeB5},     {37, QPageSize::EnvelopeMonarch},
    {38, QPageSize::EnvelopePersonal}, {66, QPageSize::A2},
    {70, QPageSize::A6},
};

QPrinterInfo selectedPrinter(const QString &device)
{
    return device.isEmpty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(device);
}

// A run's text as the text export writes it: control characters, which a terminal would obey
// (ESC [2J clears it), are dropped as the HTML and RTF writers drop them; a TAB stays, a line
// break becomes a space (a form feed is the export's own page break).
QString plainTextOf(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        if (code == u'\t') out += c;
        else if (code == u'\n' || code == u'\r') out += u' ';
        else if (code < 0x20 || (code >= 0x7F && code <= 0x9F)) continue;
        else out += c;
    }
    return out;
}

// The text of a line of runs: runs that touch are one text; a gap between runs (table cells,
// tab stops) becomes a TAB.
QString runsText(const std::vector<TextRun> &runs)
{
    QString text;
    const TextRun *previous = nullptr;
    for (const TextRun &run : runs) {
        if (previous && run.x - (previous->x + previous->width) > 1) text += u'\t';
        text += plainTextOf(run.text);
        previous = &run;
    }
    return text;
}

// Pages as plain text, for the formats that have no writer of their own: one line of text per
// line of runs, a form feed between pages.
Expected<void> writePlainText(const std::vector<Page> &pages, const QString &path)
{
    // One line per paragraph: lines that a wrap began are joined to the line above again, and a
    // code line's continuation mark is dropped with its wrap. A line made only of the wrapped
    // ends of table cells joins each to its cell in the row above, so that a cell reads as one
    // text and the row stays one row.
    QStringList out;
    // The runs of the last line written, while it may be a row of cells (runs apart, not a code
    // line's touching tokens).
    std::vector<TextRun> row;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (i > 0) out << QStringLiteral("\f");
        row.clear();
        for (const std::vector<TextRun> &line : textLines(pages[i])) {
            std::vector<TextRun> runs;
            LineJoin join = LineJoin::None;
            bool allJoin = true;
            for (const TextRun &run : line) {
                if (runs.empty() && isContinuationMark(run)) {
                    join = LineJoin::Direct; // the mark's line continues the code line above
                    continue;
                }
                if (runs.empty() && run.joinsPrevious != LineJoin::None) join = run.joinsPrevious;
                allJoin = allJoin && run.joinsPrevious != LineJoin::None;
                runs.push_back(run);
            }
            if (allJoin && !runs.empty() && runsText(row).contains(u'\t')) {
                for (const TextRun &run : runs) {
                    // The cell above: the last of the row that starts at or left of this run.
                    std::size_t cell = 0;
                    for (std::size_t c = 0; c < row.size(); ++c)
                        if (row[c].x <= run.x + 1) cell = c;
                    row[cell].text += (run.joinsPrevious == LineJoin::Space ? QStringLiteral(" ") : QString()) + run.text;
                }
                out.back() = runsText(row);
                continue;
            }
            const QString text = runsText(runs);
            if (join != LineJoin::None && !out.isEmpty() && out.back() != QStringLiteral("\f")) {
                out.back() += (join == LineJoin::Space ? QStringLiteral(" ") : QString()) + text;
                row.clear();
            } else {
                out << text;
                row = std::move(runs);
            }
        }
    }
    return writeOutputFile(path, out.join(u'\n').toUtf8().toStdString());
}

} // namespace

std::optional<int> pageSizeIdForPaper(int paperSize)
{
    for (const PaperEntry &entry : PaperTable)
        if (entry.paper == paperSize) return static_cast<int>(entry.id);
    return std::nullopt;
}

std::optional<QSizeF> paperSizeTwips(int paperSize, int orientation)
{
    const std::optional<int> id = pageSizeIdForPaper(paperSize);
    if (!id) return std::nullopt;
    // From the size as defined: Qt rounds its converted sizes to hundredths of an inch.
    const auto pageId = static_cast<QPageSize::PageSizeId>(*id);
    const QSizeF defined = QPageSize::definitionSize(pageId);
    const double perUnit =
        QPageSize::definitionUnits(pageId) == QPageSize::Millimeter ? TwipsPerInch / 25.4 : TwipsPerInch;
    double shortSide = std::round(std::min(defined.width(), defined.height()) * perUnit);
    double longSide = std::round(std::max(defined.width(), defined.height()) * perUnit);
    if (orientation == OrientationLandscape) std::swap(shortSide, longSide);
    return QSizeF(shortSide, longSide);
}

std::optional<int> paperSourceForBin(int paperBin)
{
    // Windows bins 1 to 11 follow QPrinter's order from OnlyOne (the upper bin); 14 and 15 skip
    // the two that Qt does not name.
    if (paperBin >= 1 && paperBin <= 11) return paperBin - 1;
    if (paperBin == 14) return static_cast<int>(QPrinter::Cassette);
    if (paperBin == 15) return static_cast<int>(QPrinter::FormSource);
    return std::nullopt;
}

int duplexModeFor(int duplex)
{
    switch (duplex) {
    case 2: return QPrinter::DuplexLongSide;
    case 3: return QPrinter::DuplexShortSide;
    default: return QPrinter::DuplexNone;
    }
}

// Export

QString Surface::pageRtfHeader(int number) const
{
    if (number < 1 || number > static_cast<int>(pageRtfHeaders_.size())) return {};
    return pageRtfHeaders_[static_cast<std::size_t>(number - 1)];
}

QString Surface::ExportHtmlNavigation(int position) const
{
    if (position == 0) return navigationTop_;
    if (position == 1) return navigationBottom_;
    return {};
}

void Surface::setExportHtmlNavigation(int position, const QString &bar)
{
    if (position == 0) navigationTop_ = bar;
    else if (position == 1) navigationBottom_ = bar;
}

void Surface::reportError(int code, const QString &description)
{
    errorCode_ = code;
    errorDescription_ = description;
    if (onError_) onError_();
}

void Surface::writeExport()
{
    Expected<void> written;
    switch (exportFormat_) {
    case ExportPdf:
        return; // ConvertToPdf writes the file from the finished pages
    case ExportRtf: {
        RtfOptions options;
        options.header = pageRtfHeaders_.empty() ? exportRtfHeader_ : pageRtfHeaders_.front();
        options.pageHeaders = pageRtfHeaders_;
        written = writeRtf(pages_, exportFile_, options);
        break;
    }
    case ExportHtmlPlainHidden:
    case ExportHtmlPlain:
    case ExportHtmlPagedHidden:
    case ExportHtmlPaged: {
        HtmlOptions options;
        options.paged = exportFormat_ == ExportHtmlPaged || exportFormat_ == ExportHtmlPagedHidden;
        options.title = documentTitle_;
        options.navigationTop = navigationTop_;
        options.navigationBottom = navigationBottom_;
        written = writeHtml(pages_, exportFile_, options);
        break;
    }
    default:
        written = writePlainText(pages_, exportFile_);
        break;
    }
    if (!written)
        reportError(ExportWriteFailed,
                    QStringLiteral("Cannot write the export file '%1': %2")
                        .arg(exportFile_, QString::fromStdString(written.error().message)));
}

void ConvertToPdf(const Surface &surface, const QString &path)
{
    if (surface.PageCount() < 1)
        throw Failure(FileAccessError, "The document has no pages to convert to PDF.", "ConvertToPdf");
    if (const auto written = writePdf(surface.pages(), path, surface.DocumentTitle()); !written)
        throw Failure(FileAccessError, "Cannot write the PDF file: " + written.error().message + ".", "ConvertToPdf");
}

// Printing

int Surface::PreviewPage() const
{
    return std::clamp(previewPage_, 1, std::max(1, PageCount()));
}

bool Surface::PrintDocument(bool showDialog, int firstPage, int lastPage)
{
    int first = firstPage;
    int last = lastPage;
    if (showDialog && printDialog_ && !printDialog_(first, last)) return false;
    if (pages_.empty()) {
        reportError(PrintFailed, QStringLiteral("There are no pages to print."));
        return false;
    }
    if (last < 1 || last > PageCount()) last = PageCount();
    first = std::max(1, first);
    std::unique_ptr<QPrinter> printer;
    if (printerFactory_) {
        printer = printerFactory_();
    } else {
        const QPrinterInfo info = selectedPrinter(device_);
        if (!info.isNull()) printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    }
    if (!printer) {
        reportError(NoPrinterAvailable, QStringLiteral("No printer is available."));
        return false;
    }
    configurePrinter(*printer);
    if (!printPages(pages_, *printer, first, last)) {
        reportError(PrintFailed, QStringLiteral("The pages could not be printed."));
        return false;
    }
    return true;
}

// Printer set-up

void Surface::setDevice(const QString &name)
{
    if (!name.isEmpty() && !QPrinterInfo::availablePrinterNames().contains(name))
        throw Failure(PrinterError, ("No printer is named '" + name + "'.").toStdString(), "Device");
    device_ = name;
}

int Surface::DeviceCount() const
{
    return static_cast<int>(QPrinterInfo::availablePrinterNames().size());
}

QString Surface::DeviceName(int index) const
{
    const QStringList names = QPrinterInfo::availablePrinterNames();
    return index >= 0 && index < names.size() ? names[index] : QString();
}

void Surface::applyPaper()
{
    const std::optional<QSizeF> sheet = paperSizeTwips(paperSize_, orientation_);
    if (!sheet) return;
    setPageWidth(sheet->width());
    setPageHeight(sheet->height());
}

void Surface::setPaperSize(int paperSize)
{
    if (!pageSizeIdForPaper(paperSize))
        throw Failure(InvalidPropertyValue,
                      "Paper size " + std::to_string(paperSize) + " is not known.", "PaperSize");
    paperSize_ = paperSize;
    applyPaper();
}

bool Surface::PaperSizeSupported(int paperSize) const
{
    const std::optional<int> id = pageSizeIdForPaper(paperSize);
    if (!id) return false;
    const QPrinterInfo info = selectedPrinter(device_);
    if (info.isNull()) return true;
    const QList<QPageSize> sizes = info.supportedPageSizes();
    return std::any_of(sizes.begin(), sizes.end(),
                       [&](const QPageSize &size) { return size.id() == *id; });
}

void Surface::setPaperBin(int paperBin)
{
    if (!paperSourceForBin(paperBin))
        throw Failure(InvalidPropertyValue,
                      "Paper bin " + std::to_string(paperBin) + " is not known.", "PaperBin");
    paperBin_ = paperBin;
}

bool Surface::PaperBinSupported(int paperBin) const
{
    const std::optional<int> source = paperSourceForBin(paperBin);
    const QPrinterInfo info = selectedPrinter(device_);
    if (!source || info.isNull()) return false;
    // Qt lists no paper sources outside Windows; a source the printer keeps once set counts.
    QPrinter printer(info);
    const auto wanted = static_cast<QPrinter::PaperSource>(*source);
    printer.setPaperSource(wanted);
    return printer.paperSource() == wanted;
}

void Surface::setPageOrientation(int orientation)
{
    if (orientation != OrientationPortrait && orientation != OrientationLandscape) return;
    orientation_ = orientation;
    // A custom page size set directly turns with the orientation too.
    const bool wide = PageWidth() > PageHeight();
    if (wide != (orientation_ == OrientationLandscape)) {
        const double width = PageWidth();
        setPageWidth(PageHeight());
        setPageHeight(width);
    }
}

void Surface::configurePrinter(QPrinter &printer) const
{
    printer.setDuplex(static_cast<QPrinter::DuplexMode>(duplexModeFor(duplex_)));
    if (printQuality_ > 0) printer.setResolution(printQuality_);
    if (const std::optional<int> source = paperSourceForBin(paperBin_))
        printer.setPaperSource(static_cast<QPrinter::PaperSource>(*source));
    if (const std::optional<int> id = pageSizeIdForPaper(paperSize_))
        printer.setPageSize(QPageSize(static_cast<QPageSize::PageSizeId>(*id)));
    printer.setPageOrientation(orientation_ == OrientationLandscape ? QPageLayout::Landscape
                                                                    : QPageLayout::Portrait);
}

// Preview settings

int Surface::PrintDialog(int kind)
{
    switch (kind) {
    case PrintDialogShow: {
        if (!printDialog_) return 0;
        int first = 1;
        int last = std::max(1, PageCount());
        if (!printDialog_(first, last)) return 0;
        dialogFirstPage_ = first;
        dialogLastPage_ = last;
        return 1;
    }
    case PrintDialogFromPage: return dialogFirstPage_;
    case PrintDialogToPage: return dialogLastPage_;
    default: return 0;
    }
}

bool Surface::userZoom(int percent)
{
    const int wanted = std::clamp(percent, zoomMin_, zoomMax_);
    if (wanted == zoom_) return false;
    bool cancel = false;
    if (beforeUserZoom_) beforeUserZoom_(cancel);
    if (cancel) return false;
    zoom_ = wanted;
    if (afterUserZoom_) afterUserZoom_();
    return true;
}

bool Surface::userPage(int page)
{
    const int wanted = std::clamp(page, 1, std::max(1, PageCount()));
    if (wanted == PreviewPage()) return false;
    bool cancel = false;
    if (beforeUserPage_) beforeUserPage_(cancel);
    if (cancel) return false;
    previewPage_ = wanted;
    if (afterUserPage_) afterUserPage_();
    return true;
}

void Surface::setZoom(int percent)
{
    zoom_ = std::clamp(percent, zoomMin_, zoomMax_);
}

void Surface::setZoomMin(int percent)
{
    zoomMin_ = std::max(1, percent);
    zoomMax_ = std::max(zoomMax_, zoomMin_);
    setZoom(zoom_);
}

void Surface::setZoomMax(int percent)
{
    zoomMax_ = std::max(1, percent);
    zoomMin_ = std::min(zoomMin_, zoomMax_);
    setZoom(zoom_);
}

} // namespace qm::surface
