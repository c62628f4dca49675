#pragma once
// The printer set-up of a surface: the printer, paper, bin, orientation, duplex and quality,
// put on a printer by configurePrinter. Paper and orientation also set the page size of the
// layout (PageFrame), so that with no printer at all the layout still follows them.
//
// Naming: the PascalCase operations are the program's drawing-surface operations, spelled as the
// windows and the engine call them; the camelCase ones are this code's own, in Qt's convention.

#include <qm/surface/PageFrame.h>

#include <QSizeF>
#include <QString>

#include <optional>

class QPrinter;

namespace qm::surface {

// `PageOrientation` values.
// The option model stores the same numbers, and printer set-up hands them on unchanged.
enum Orientation : int { OrientationPortrait = 0, OrientationLandscape = 1 };

// Windows paper size numbers (`PaperSize`) to Qt page sizes; nullopt for a number not known.
std::optional<int> pageSizeIdForPaper(int paperSize); // a QPageSize::PageSizeId value
// The sheet of a Windows paper size number in twips, turned for `orientation` (Orientation);
// nullopt for a number not known.
std::optional<QSizeF> paperSizeTwips(int paperSize, int orientation);
// Windows paper bin numbers (`PaperBin`) to QPrinter paper sources; nullopt when not known.
std::optional<int> paperSourceForBin(int paperBin); // a QPrinter::PaperSource value
// `Duplex` numbers to QPrinter::DuplexMode values; anything but 2 and 3 prints one-sided.
int duplexModeFor(int duplex);

class PrinterSettings {
public:
    // Paper and orientation set the page size on `frame`.
    explicit PrinterSettings(PageFrame &frame) : frame_(frame) {}
    PrinterSettings(const PrinterSettings &) = delete;
    PrinterSettings &operator=(const PrinterSettings &) = delete;

    // Device "" is the system default printer. A name no printer has is refused with
    // qm::Failure and leaves Device unchanged.
    QString Device() const { return device_; }
    void setDevice(const QString &name);
    int DeviceCount() const;
    QString DeviceName(int index) const; // 0-based; "" outside the range
    int PaperSize() const { return paperSize_; }
    void setPaperSize(int paperSize); // qm::Failure for an unknown number
    // With a printer: whether it takes that paper; with none: whether the number is known.
    bool PaperSizeSupported(int paperSize) const;
    int PaperBin() const { return paperBin_; }
    void setPaperBin(int paperBin); // qm::Failure for an unknown number
    // Whether the selected printer has that source; false with no printer.
    bool PaperBinSupported(int paperBin) const;
    int PageOrientation() const { return orientation_; }
    void setPageOrientation(int orientation); // 0 portrait, 1 landscape; others ignored
    int Duplex() const { return duplex_; }    // 1 simplex, 2 long edge, 3 short edge
    void setDuplex(int duplex) { duplex_ = duplex; }
    int PrintQuality() const { return printQuality_; } // dpi when positive, -1 to -4 draft to high
    void setPrintQuality(int quality) { printQuality_ = quality; }
    // Puts Duplex, PrintQuality, PaperBin, orientation and paper size on `printer`.
    void configurePrinter(QPrinter &printer) const;

private:
    void applyPaper();

    PageFrame &frame_;
    QString device_;
    int paperSize_ = 1; // letter, the default geometry
    int paperBin_ = 7;  // automatic selection
    int orientation_ = OrientationPortrait;
    int duplex_ = 1;
    int printQuality_ = -4;
};

} // namespace qm::surface
