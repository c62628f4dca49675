/*
 * Holds the chosen printer, paper, bin and orientation by their Windows numbers and translates
 * them to Qt's values when a QPrinter is set up. The setters test a number with the same lookups
 * that configurePrinter uses later, and refuse one that has no translation. Paper and orientation
 * also shape frame_, the page that the document is laid out on, so both setters pass their change
 * on to it.
 */
#include <qm/surface/PrinterSettings.h>

#include <qm/Failure.h>

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "PrinterSelection.h"

namespace qm::surface {

namespace {

// The numbers automation controls raise for a bad property value and a printer fault, so that
// callers reporting them show the familiar codes.
constexpr std::int32_t InvalidPropertyValue = 380;
constexpr std::int32_t PrinterError = 482;

// Several numbers may share one Qt size, so the table can only be read from number to size.
struct PaperEntry {
    int paper;
    QPageSize::PageSizeId id;
};

// Windows paper numbers; the small and extra variants Windows lists share their sheet's size.
constexpr PaperEntry PaperTable[] = {
    {1, QPageSize::Letter},
    {2, QPageSize::Letter},
    {3, QPageSize::Tabloid},
    {4, QPageSize::Ledger},
    {5, QPageSize::Legal},
    {6, QPageSize::Statement},
    {7, QPageSize::ExecutiveStandard},
    {8, QPageSize::A3},
    {9, QPageSize::A4},
    {10, QPageSize::A4},
    {11, QPageSize::A5},
    {12, QPageSize::JisB4},
    {13, QPageSize::JisB5},
    {14, QPageSize::FanFoldGermanLegal},
    {15, QPageSize::Quarto},
    {16, QPageSize::Imperial10x14},
    {17, QPageSize::Tabloid},
    {18, QPageSize::Note},
    {19, QPageSize::Envelope9},
    {20, QPageSize::Comm10E},
    {21, QPageSize::Envelope11},
    {22, QPageSize::Envelope12},
    {23, QPageSize::Envelope14},
    {27, QPageSize::DLE},
    {28, QPageSize::C5E},
    {29, QPageSize::EnvelopeC3},
    {30, QPageSize::EnvelopeC4},
    {31, QPageSize::EnvelopeC6},
    {34, QPageSize::EnvelopeB5},
    {37, QPageSize::EnvelopeMonarch},
    {38, QPageSize::EnvelopePersonal},
    {66, QPageSize::A2},
    {70, QPageSize::A6},
};

} // namespace

// A number outside the table, such as 24, gives nullopt, which callers take as not known.
std::optional<int> pageSizeIdForPaper(int paperSize) {
    for (const PaperEntry &entry : PaperTable)
        if (entry.paper == paperSize) return static_cast<int>(entry.id);
    return std::nullopt;
}

// A4 is defined as 210 by 297 mm: 210 * 1440 / 25.4 = 11905.5 and 297 * 1440 / 25.4 = 16837.8, so
// portrait gives 11906 by 16838 twips and landscape the same two swapped.
std::optional<QSizeF> paperSizeTwips(int paperSize, int orientation) {
    const std::optional<int> id = pageSizeIdForPaper(paperSize);
    if (!id) return std::nullopt;
    // From the size as defined: Qt rounds its converted sizes to hundredths of an inch.
    const auto pageId = static_cast<QPageSize::PageSizeId>(*id);
    const QSizeF defined = QPageSize::definitionSize(pageId);
    const double perUnit =
        QPageSize::definitionUnits(pageId) == QPageSize::Millimeter ? TwipsPerInch / 25.4 : TwipsPerInch;
    // Sorted into short and long side first, because some sizes are defined lying down (Ledger is
    // 17 by 11 inches); otherwise the landscape swap would stand them upright.
    double shortSide = std::round(std::min(defined.width(), defined.height()) * perUnit);
    double longSide = std::round(std::max(defined.width(), defined.height()) * perUnit);
    if (orientation == OrientationLandscape) std::swap(shortSide, longSide);
    return QSizeF(shortSide, longSide);
}

std::optional<int> paperSourceForBin(int paperBin) {
    // Windows bins 1 to 11 follow QPrinter's order from OnlyOne (the upper bin); 14 and 15 skip
    // the two that Qt does not name.
    if (paperBin >= 1 && paperBin <= 11) return paperBin - 1;
    // Numbers 12 and 13 have no Qt source and fall through to nullopt.
    if (paperBin == 14) return static_cast<int>(QPrinter::Cassette);
    if (paperBin == 15) return static_cast<int>(QPrinter::FormSource);
    return std::nullopt;
}

// Any number other than 2 and 3 prints on one side.
int duplexModeFor(int duplex) {
    switch (duplex) {
    case 2: return QPrinter::DuplexLongSide;
    case 3: return QPrinter::DuplexShortSide;
    default: return QPrinter::DuplexNone;
    }
}

// The empty name passes unchecked and stands for the system's default printer. A name that is not
// installed throws before device_ changes, so the old choice stays.
void PrinterSettings::setDevice(const QString &name) {
    if (!name.isEmpty() && !QPrinterInfo::availablePrinterNames().contains(name))
        throw Failure(PrinterError, ("No printer is named '" + name + "'.").toStdString(), "Device");
    device_ = name;
}

int PrinterSettings::DeviceCount() const { return static_cast<int>(QPrinterInfo::availablePrinterNames().size()); }

// Counts from 0 and asks the system for the list afresh, so an index taken from an earlier
// DeviceCount can be past the end by now; that gives an empty name.
QString PrinterSettings::DeviceName(int index) const {
    const QStringList names = QPrinterInfo::availablePrinterNames();
    return index >= 0 && index < names.size() ? names[index] : QString();
}

// Leaves the frame as it is when the paper number has no known size, so a page size set directly
// survives.
void PrinterSettings::applyPaper() {
    const std::optional<QSizeF> sheet = paperSizeTwips(paperSize_, orientation_);
    if (!sheet) return;
    frame_.setPageWidth(sheet->width());
    frame_.setPageHeight(sheet->height());
}

// Throws before anything is stored; a refused number changes neither the paper nor the frame.
void PrinterSettings::setPaperSize(int paperSize) {
    if (!pageSizeIdForPaper(paperSize))
        throw Failure(InvalidPropertyValue, "Paper size " + std::to_string(paperSize) + " is not known.", "PaperSize");
    paperSize_ = paperSize;
    applyPaper();
}

// With no printer to ask, every paper of the table counts as supported, while PaperBinSupported
// answers false in that case. Sizes are compared by Qt's id, so 9 and 10 get the same answer, both
// being A4.
bool PrinterSettings::PaperSizeSupported(int paperSize) const {
    const std::optional<int> id = pageSizeIdForPaper(paperSize);
    if (!id) return false;
    const QPrinterInfo info = selectedPrinter(device_);
    if (info.isNull()) return true;
    const QList<QPageSize> sizes = info.supportedPageSizes();
    return std::any_of(sizes.begin(), sizes.end(), [&](const QPageSize &size) { return size.id() == *id; });
}

void PrinterSettings::setPaperBin(int paperBin) {
    if (!paperSourceForBin(paperBin))
        throw Failure(InvalidPropertyValue, "Paper bin " + std::to_string(paperBin) + " is not known.", "PaperBin");
    paperBin_ = paperBin;
}

bool PrinterSettings::PaperBinSupported(int paperBin) const {
    const std::optional<int> source = paperSourceForBin(paperBin);
    const QPrinterInfo info = selectedPrinter(device_);
    if (!source || info.isNull()) return false;
    // Qt lists no paper sources outside Windows; a source the printer keeps once set counts.
    QPrinter printer(info);
    const auto wanted = static_cast<QPrinter::PaperSource>(*source);
    printer.setPaperSource(wanted);
    return printer.paperSource() == wanted;
}

// Other values are ignored without an error.
void PrinterSettings::setPageOrientation(int orientation) {
    if (orientation != OrientationPortrait && orientation != OrientationLandscape) return;
    orientation_ = orientation;
    // A custom page size set directly turns with the orientation too.
    const bool wide = frame_.PageWidth() > frame_.PageHeight();
    // Swaps only when the frame's shape disagrees with the orientation: 11906 by 16838 set to
    // landscape becomes 16838 by 11906, and setting landscape again leaves it so.
    if (wide != (orientation_ == OrientationLandscape)) {
        const double width = frame_.PageWidth();
        frame_.setPageWidth(frame_.PageHeight());
        frame_.setPageHeight(width);
    }
}

// A quality of zero or less is no resolution, and a bin or paper without a translation has no Qt
// value; in these cases the printer keeps its own setting.
void PrinterSettings::configurePrinter(QPrinter &printer) const {
    printer.setDuplex(static_cast<QPrinter::DuplexMode>(duplexModeFor(duplex_)));
    if (printQuality_ > 0) printer.setResolution(printQuality_);
    if (const std::optional<int> source = paperSourceForBin(paperBin_))
        printer.setPaperSource(static_cast<QPrinter::PaperSource>(*source));
    if (const std::optional<int> id = pageSizeIdForPaper(paperSize_))
        printer.setPageSize(QPageSize(static_cast<QPageSize::PageSizeId>(*id)));
    printer.setPageOrientation(orientation_ == OrientationLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

} // namespace qm::surface
