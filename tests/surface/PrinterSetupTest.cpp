/*
 * Checks how a Surface takes paper, device, bin, duplex, quality and preview settings, and how the
 * printer settings reach a QPrinter. Accepted values must show up in the page size or the printer.
 * Unknown paper sizes, devices and bins throw Failure and leave the earlier value in place, while
 * an unknown orientation is ignored without an error. Tables of cases pair each number with its
 * expected size or Qt value, and SCOPED_TRACE names the failing case. The results must hold on
 * machines with and without a printer, so a test that needs there to be none skips itself
 * otherwise.
 */
#include <qm/Failure.h>
#include <qm/surface/Surface.h>

#include <gtest/gtest.h>

#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

namespace qm::surface {
namespace {

// One paper number with the size expected for it; the landscape test uses the same rows with width
// and height exchanged.
struct PaperCase {
    const char *name;
    int paper;
    double width; // twips, portrait
    double height;
};

constexpr PaperCase Papers[] = {
    {"letter", 1, 12240, 15840}, {"legal", 5, 12240, 20160}, {"A3", 8, 16838, 23811},
    {"A4", 9, 11906, 16838},     {"A5", 11, 8391, 11906},    {"envelope DL", 27, 6236, 12472},
};

TEST(PrinterSetup, PaperSizeSetsThePageSize) {
    for (const PaperCase &c : Papers) {
        SCOPED_TRACE(c.name);
        Surface surface;
        surface.setPaperSize(c.paper);
        EXPECT_EQ(surface.PaperSize(), c.paper);
        // Metric papers are not a whole number of twips: the 210 mm width of A4 is 210 / 25.4 *
        // 1440 = 11905.5. Two twips of slack allow for rounding.
        EXPECT_NEAR(surface.PageWidth(), c.width, 2);
        EXPECT_NEAR(surface.PageHeight(), c.height, 2);
    }
}

TEST(PrinterSetup, LandscapeTurnsThePaper) {
    for (const PaperCase &c : Papers) {
        SCOPED_TRACE(c.name);
        Surface surface;
        // The orientation is set before the paper, so choosing a paper must respect an orientation
        // already in force. Turning back below must then exchange the sides without the paper
        // being set again.
        surface.setPageOrientation(OrientationLandscape);
        surface.setPaperSize(c.paper);
        EXPECT_NEAR(surface.PageWidth(), c.height, 2);
        EXPECT_NEAR(surface.PageHeight(), c.width, 2);
        surface.setPageOrientation(OrientationPortrait);
        EXPECT_NEAR(surface.PageWidth(), c.width, 2);
    }
}

TEST(PrinterSetup, UnknownOrientationIsIgnored) {
    Surface surface;
    surface.setPageOrientation(7);
    EXPECT_EQ(surface.PageOrientation(), OrientationPortrait);
    EXPECT_LT(surface.PageWidth(), surface.PageHeight());
}

TEST(PrinterSetup, UnknownPaperSizeIsRefusedAndChangesNothing) {
    Surface surface;
    // A new Surface reports paper 1, so starting from 9 tells a kept value from a fall back to the
    // default.
    surface.setPaperSize(9);
    const double width = surface.PageWidth();
    EXPECT_THROW(surface.setPaperSize(999), Failure);
    EXPECT_EQ(surface.PaperSize(), 9);
    // Compared exactly, because a refused paper must not touch the width at all.
    EXPECT_EQ(surface.PageWidth(), width);
    EXPECT_FALSE(surface.PaperSizeSupported(999));
}

TEST(PrinterSetup, WithoutPrinterEveryKnownPaperIsSupported) {
    Surface surface;
    if (surface.DeviceCount() > 0) GTEST_SKIP() << "this machine has a printer";
    for (const PaperCase &c : Papers) EXPECT_TRUE(surface.PaperSizeSupported(c.paper)) << c.name;
    // Bin 7 is what a new Surface reports, yet without a printer there is no paper source to
    // support it.
    EXPECT_FALSE(surface.PaperBinSupported(7)) << "no printer, no paper sources";
}

TEST(PrinterSetup, WithoutPrinterTheDefaultPaperStillLaysOut) {
    Surface surface;
    EXPECT_EQ(surface.PaperSize(), 1);
    surface.StartDocument();
    surface.ParagraphText(QStringLiteral("Alpha"));
    surface.EndDocument();
    // Read from the finished page and not from the surface, so this checks the size that layout
    // recorded with the page: 12240 by 15840 twips for paper 1.
    EXPECT_EQ(surface.page(1).geometry.width, 12240);
    EXPECT_EQ(surface.page(1).geometry.height, 15840);
}

TEST(PrinterSetup, DeviceListIsTheSystems) {
    Surface surface;
    const QStringList names = QPrinterInfo::availablePrinterNames();
    ASSERT_EQ(surface.DeviceCount(), names.size());
    // Compares position by position, so the surface must keep Qt's order as well as its names.
    for (int i = 0; i < names.size(); ++i) EXPECT_EQ(surface.DeviceName(i), names[i]);
    // The index just below the range and the one just past it both give an empty name and do not
    // throw.
    EXPECT_EQ(surface.DeviceName(-1), QString());
    EXPECT_EQ(surface.DeviceName(static_cast<int>(names.size())), QString());
}

TEST(PrinterSetup, UnknownDeviceIsRefusedAndTheDefaultIsKept) {
    Surface surface;
    EXPECT_NO_THROW(surface.setDevice(QString()));
    EXPECT_THROW(surface.setDevice(QStringLiteral("Quillmark No Such Printer")), Failure);
    // The refused name must not have been stored before the exception left setDevice.
    EXPECT_EQ(surface.Device(), QString());
}

// A bin number with the Qt paper source it must select.
struct BinCase {
    const char *name;
    int bin;
    QPrinter::PaperSource source;
};

TEST(PrinterSetup, PaperBinsMapOntoPaperSources) {
    const BinCase cases[] = {
        {"upper", 1, QPrinter::OnlyOne},
        {"lower", 2, QPrinter::Lower},
        {"manual", 4, QPrinter::Manual},
        {"automatic", 7, QPrinter::Auto},
        {"large capacity", 11, QPrinter::LargeCapacity},
        {"cassette", 14, QPrinter::Cassette},
        {"form source", 15, QPrinter::FormSource},
    };
    for (const BinCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The function returns an optional int, which equals a plain int only when it holds that
        // value. A missing mapping therefore fails the comparison and is never dereferenced.
        EXPECT_EQ(paperSourceForBin(c.bin), static_cast<int>(c.source));
    }
    EXPECT_EQ(paperSourceForBin(12), std::nullopt);
    Surface surface;
    // A number without a mapping gives nullopt from the function but an exception from the setter,
    // which keeps the bin at 7.
    EXPECT_THROW(surface.setPaperBin(12), Failure);
    EXPECT_EQ(surface.PaperBin(), 7);
}

TEST(PrinterSetup, ConfigurePrinterCarriesTheSettings) {
    Surface surface;
    surface.setPaperSize(9);
    surface.setPageOrientation(OrientationLandscape);
    surface.setDuplex(2);
    surface.setPrintQuality(300);
    surface.setPaperBin(4);
    QPrinter printer;
    // A printer that writes PDF needs no installed device, so the settings can be read back on any
    // machine.
    printer.setOutputFormat(QPrinter::PdfFormat);
    surface.configurePrinter(printer);
    EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::A4);
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(printer.resolution(), 300);
    EXPECT_EQ(printer.paperSource(), QPrinter::Manual);
}

// A duplex number with the Qt mode it must select; 0 and 1 both lead to DuplexNone.
struct DuplexCase {
    const char *name;
    int duplex;
    QPrinter::DuplexMode mode;
};

TEST(PrinterSetup, DuplexNumbersMapOntoModes) {
    const DuplexCase cases[] = {
        {"simplex", 1, QPrinter::DuplexNone},
        {"long edge", 2, QPrinter::DuplexLongSide},
        {"short edge", 3, QPrinter::DuplexShortSide},
        {"printer default", 0, QPrinter::DuplexNone},
    };
    // Checked on the mapping: Qt's PDF printer keeps no duplex setting to read back.
    for (const DuplexCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(duplexModeFor(c.duplex), static_cast<int>(c.mode));
    }
}

TEST(PrinterSetup, DraftQualityLeavesTheResolution) {
    Surface surface;
    // Where the 300 in ConfigurePrinterCarriesTheSettings becomes the printer's resolution, -1 is
    // kept as the quality but must not be passed on as one.
    surface.setPrintQuality(-1);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    // Taken before the call, so the check needs no assumption about the resolution that
    // HighResolution selects.
    const int before = printer.resolution();
    surface.configurePrinter(printer);
    EXPECT_EQ(printer.resolution(), before);
    EXPECT_EQ(surface.PrintQuality(), -1);
}

TEST(PreviewSettings, ZoomStaysWithinItsRange) {
    Surface surface;
    surface.setZoomMin(25);
    surface.setZoomMax(100);
    // With a range of 25 to 100, a zoom of 400 is held at 100 and one of 10 at 25.
    surface.setZoom(400);
    EXPECT_EQ(surface.Zoom(), 100);
    surface.setZoom(10);
    EXPECT_EQ(surface.Zoom(), 25);
    surface.setZoomMax(400);
    surface.setZoom(250);
    EXPECT_EQ(surface.Zoom(), 250);
    // The zoom is 250 at this point, so lowering the maximum to 100 has to bring the current value
    // down with it.
    surface.setZoomMax(100);
    EXPECT_EQ(surface.Zoom(), 100) << "a lowered maximum pulls the zoom in";
    // A minimum of 200 lies above the maximum of 100. The maximum is raised to 200, and the zoom
    // of 100, now below the range, follows.
    surface.setZoomMin(200);
    EXPECT_EQ(surface.ZoomMax(), 200) << "the range never turns over";
    EXPECT_EQ(surface.Zoom(), 200);
}

TEST(PreviewSettings, PlainValuesAreKept) {
    Surface surface;
    surface.setZoomMode(2);
    surface.setBackColor(0x112233);
    surface.setEmptyColor(0x445566);
    surface.setMousePointer(11);
    surface.setAbortCaption(QStringLiteral("Exporting"));
    // The %d is returned as it stands, because storing the text must not fill it in.
    surface.setAbortPageText(QStringLiteral("Now Exporting Page %d to x.rtf"));
    EXPECT_EQ(surface.ZoomMode(), 2);
    EXPECT_EQ(surface.BackColor(), 0x112233u);
    EXPECT_EQ(surface.EmptyColor(), 0x445566u);
    EXPECT_EQ(surface.MousePointer(), 11);
    EXPECT_EQ(surface.AbortCaption(), QStringLiteral("Exporting"));
    EXPECT_EQ(surface.AbortPageText(), QStringLiteral("Now Exporting Page %d to x.rtf"));
}

} // namespace
} // namespace qm::surface
