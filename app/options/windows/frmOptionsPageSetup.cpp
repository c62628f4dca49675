// The printer side of the options dialog: printer, paper size and bin lists, the page border
// list, the margin edits with their measuring system, and the sample page on Vp.

#include "options/windows/frmOptions.h"

#include "options/windows/ListSelection.h"
#include "options/windows/MarginUnits.h"
#include "options/windows/NumericEdit.h"
#include "options/windows/PageView.h"
#include "options/windows/PaperNames.h"
#include "options/windows/ReportedCall.h"
#include "windowkit/WindowUtilities.h"

#include "common/AppInfo.h"
#include "common/TextHelpers.h"
#include "common/UserMessage.h"
#include "options/OptionModel.h"
#include "output/EventPump.h"
#include "output/PrinterSetup.h"

#include <QComboBox>
#include <QPrinterInfo>

namespace qm::options::windows {

namespace {

// Fills the printer-dependent lists from what the surface reports, keeps the margin boxes and
// their options in one measuring system, and draws the sample page. A printer change runs through
// DeviceChanged, whose selections reach the paper handlers and from there Options and
// UpdatePreview. The Set functions go the other way, from a stored value to a list row. Paper size
// and bin rows carry their number as item data, so the stored value does not depend on the row
// order. UpdatePreview lets waiting messages run and can therefore be entered again before it has
// finished.
const std::vector<std::string> &sampleLineTexts() {
    static const std::vector<std::string> lines = {
        "Private m_Sample  AS Boolean",
        "Const CONSTANTS_1 = 123456789",
        "Const CONSTANTS_2 = &HEA00FFF&",
        "Const STRINGS     = \"Sample text\"",
        "Public Property Let Sample(ByVal Show As Boolean)",
        "",
    };
    return lines;
}

// The two bars part each text into three fields; the header leaves its middle field empty and the
// footer its last.
const QString SampleHeader = QStringLiteral("Page Header||Page 1");
const QString SampleFooter = QStringLiteral("Page Footer|Sample page of the current settings|");

} // namespace

void frmOptions::connectPageSetupHandlers() {
    connect(cmbPaperSizes, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0) cmbPaperSizes_Click();
    });
    connect(cmbPaperBins, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0) cmbPaperBins_Click();
    });
    connect(cboMeasuringSystem, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0) cboMeasuringSystem_Click();
    });
    for (std::size_t i = 0; i < txtMargins.size(); ++i) {
        // The index is captured by value, since the loop variable is gone by the time the signal
        // fires. It tells txtMargins_Change which margin was edited, while the redraw waits for
        // committed.
        connect(txtMargins[i], &NumericEdit::changed, this, [this, i] { txtMargins_Change(static_cast<int>(i)); });
        connect(txtMargins[i], &NumericEdit::committed, this, &frmOptions::UpdatePreview);
    }
}

// Rebuilds the size and bin lists for the surface's present printer, so the surface must have been
// given its printer first. The printer list is filled only while it is empty, which keeps the
// chosen row on later calls.
void frmOptions::DeviceChanged() {
    runReported("DeviceChanged", [&](ProcedureTrace &trace) {
        if (cmbDevice->count() == 0) {
            trace.Stage("Fill the printer list");
            const QSignalBlocker quiet(cmbDevice);
            for (int i = 0; i < vp_.DeviceCount(); ++i) addSorted(*cmbDevice, vp_.DeviceName(i));
            // Qt selects the first item added to an empty combo box. Clearing that choice while
            // signals are blocked means a later selection of row 0 still counts as a change.
            cmbDevice->setCurrentIndex(-1);
        }

        trace.Stage("Fill the paper size list");
        {
            // Filling selects nothing; only the selection below counts as a click.
            const QSignalBlocker quiet(cmbPaperSizes);
            cmbPaperSizes->clear();
            // The number goes in as item data, because numbers without a name or not supported by
            // the printer are left out and rows and numbers drift apart.
            for (int n = 1; n <= LastNamedPaperSize; ++n) {
                const QString name = paperSizeName(n);
                if (!name.isEmpty() && vp_.PaperSizeSupported(n)) cmbPaperSizes->addItem(name, n);
            }
            if (vp_.PaperSizeSupported(CustomPaperSize))
                cmbPaperSizes->addItem(paperSizeName(CustomPaperSize), CustomPaperSize);
            cmbPaperSizes->setCurrentIndex(-1);
        }
        // Signals are on again here, so outside filling this runs cmbPaperSizes_Click, which
        // stores the printer's size and redraws. If the size is not in the list the index stays at
        // -1 and the stored size is kept.
        cmbPaperSizes->setCurrentIndex(indexOfNumber(*cmbPaperSizes, vp_.PaperSize()));

        trace.Stage("Fill the paper bin list");
        {
            const QSignalBlocker quiet(cmbPaperBins);
            cmbPaperBins->clear();
            for (int n = 1; n <= LastNamedPaperBin; ++n)
                if (vp_.PaperBinSupported(n)) addSorted(*cmbPaperBins, paperBinName(n), n);
            cmbPaperBins->setCurrentIndex(-1); // shows "(None)"
        }
        // The list stays disabled unless the printer's present bin is found in it. Selecting that
        // bin runs cmbPaperBins_Click, which stores it outside filling.
        cmbPaperBins->setEnabled(false);
        const int bin = indexOfNumber(*cmbPaperBins, vp_.PaperBin());
        if (bin >= 0) {
            cmbPaperBins->setCurrentIndex(bin);
            cmbPaperBins->setEnabled(true);
        }
    });
}

void frmOptions::SetDevice(const std::string &name) {
    runReported("SetDevice", [&](ProcedureTrace &) {
        QString wanted = QString::fromStdString(name);
        // The surface's "" means the default printer; the list holds it under its own name.
        if (wanted.isEmpty()) wanted = vp_.Device();
        // Last resort when the surface names no printer either. With no default printer on the
        // system this is empty as well, and an empty name is looked up.
        if (wanted.isEmpty()) wanted = QPrinterInfo::defaultPrinterName();
        ui::PositionItemInControl(*cmbDevice, wanted);
    });
}

// A size the printer does not offer falls back to the first row. Outside filling that counts as a
// click, so the option then takes the first row's number.
void frmOptions::SetPaperSize(int paperSize) {
    runReported("SetPaperSize", [&](ProcedureTrace &) {
        if (cmbPaperSizes->count() == 0) return;
        const int index = indexOfNumber(*cmbPaperSizes, paperSize);
        cmbPaperSizes->setCurrentIndex(index >= 0 ? index : 0);
    });
}

void frmOptions::SetPaperBin(int paperBin) {
    runReported("SetPaperBin", [&](ProcedureTrace &) {
        if (cmbPaperBins->count() == 0) return;
        const int index = indexOfNumber(*cmbPaperBins, paperBin);
        cmbPaperBins->setCurrentIndex(index >= 0 ? index : 0);
    });
}

void frmOptions::SetPageBorder(int border) {
    runReported("SetPageBorder", [&](ProcedureTrace &) {
        // A border number outside the list is ignored and the selection stays, unlike the size and
        // bin, which fall back to the first row.
        if (border >= 0 && border < cmbBorders->count()) cmbBorders->setCurrentIndex(border);
    });
}

void frmOptions::cmbPaperSizes_Click() {
    if (fillingControls_) return;
    runReported("cmbPaperSizes_Click", [&](ProcedureTrace &) {
        // Takes the item's number and not its row: if size 5 is the first one listed, row 0 stores
        // 5.
        Options().PaperSize = cmbPaperSizes->currentData().toInt();
        UpdatePreview();
    });
}

void frmOptions::cmbPaperBins_Click() {
    if (fillingControls_) return;
    runReported("cmbPaperBins_Click",
                [&](ProcedureTrace &) { Options().PaperBin = cmbPaperBins->currentData().toInt(); });
}

void frmOptions::cboMeasuringSystem_Click() {
    if (fillingControls_) return;
    runReported("cboMeasuringSystem_Click", [&](ProcedureTrace &trace) {
        const std::string system =
            cboMeasuringSystem->currentText().compare(QStringLiteral("Inches"), Qt::CaseInsensitive) == 0 ? "in" : "cm";
        // ConvertMargins multiplies whatever the boxes hold, so running it again for the same
        // system would apply the factor twice.
        if (equalsIgnoringAsciiCase(system, Options().MeasuringSystem)) return;
        // Must be set before the call below, which reads the target system from Options.
        Options().MeasuringSystem = system;
        trace.Stage("ConvertMargins");
        ConvertMargins();
        UpdatePreview();
    });
}

void frmOptions::ConvertMargins() {
    runReported("ConvertMargins", [&](ProcedureTrace &) {
        const std::string &system = Options().MeasuringSystem;
        const double factor = conversionFactorTo(system);
        for (NumericEdit *edit : txtMargins) {
            edit->setMaximum(maxMarginFor(system));
            if (const std::optional<double> margin = edit->value()) edit->setValue(*margin * factor);
        }
        // Reads the margins back from the boxes, so the options hold what the boxes now give and
        // not the raw product.
        for (std::size_t i = 0; i < txtMargins.size(); ++i)
            if (const std::optional<double> margin = txtMargins[i]->value())
                setMarginOption(static_cast<int>(i), *margin);
    });
}

// Stores the margin in the unit now shown. A box without a readable number leaves the option at
// its last value.
void frmOptions::txtMargins_Change(int index) {
    if (fillingControls_) return;
    NumericEdit &edit = *txtMargins[static_cast<std::size_t>(index)];
    edit.markChanged();
    if (const std::optional<double> margin = edit.value()) setMarginOption(index, *margin);
}

// The numbers are positions in txtMargins, so the boxes must be created in the order top, bottom,
// left, right. Any other index changes nothing.
void frmOptions::setMarginOption(int index, double value) {
    switch (index) {
    case 0: Options().MarginTop = value; break;
    case 1: Options().MarginBottom = value; break;
    case 2: Options().MarginLeft = value; break;
    case 3: Options().MarginRight = value; break;
    default: break;
    }
}

void frmOptions::UpdatePreview() {
    if (fillingControls_) return;
    runReported("UpdatePreview", [&](ProcedureTrace &trace) {
        // Waiting messages can include further control changes, whose handlers may call
        // UpdatePreview again from inside this call.
        output::letPendingMessagesRun();
        setCursor(Qt::WaitCursor);
        trace.Stage("InitialisePrinter");
        output::InitialisePrinter(vp_);
        // A sample still being drawn (a redraw asked for while the last one let messages run)
        // finishes with the new settings; a second document is not started inside it.
        if (vp_.isDocumentOpen()) {
            unsetCursor();
            return;
        }
        trace.Stage("DefineTextStyles");
        output::DefineTextStyles();
        vp_.StartDocument();

        trace.Stage("Set header and footer font");
        const clsFont &headerFont = Options().Fonts.Item("Page Header Text");
        vp_.setHeaderFooterFontUnderline(headerFont.Underline);
        vp_.setHeaderFooterFontName(QString::fromStdString(headerFont.Name));
        vp_.setHeaderFooterFontBold(headerFont.Bold);
        // Keeps the low 24 bits, the three colour bytes, and clears whatever the stored number
        // holds above them: 0xFF123456 becomes 0x123456.
        vp_.setHeaderFooterColor(static_cast<surface::Rgb>(headerFont.Color) & 0xFFFFFFu);
        vp_.setHeaderFooterFontSize(headerFont.Size);
        vp_.setHeaderText(SampleHeader);
        vp_.setFooterText(SampleFooter);

        if (!sampleLines_) sampleLines_ = sampleLineTexts();
        for (const std::string &line : *sampleLines_) {
            trace.Stage("Print sample line " + line);
            // The flag is true only for the line that starts with "Public Property", the one
            // procedure heading among the samples.
            painter_.PrintCodeLine(line, StartsWith(line, "Public Property"));
        }
        vp_.EndDocument();
        // Reached only after a whole page has been drawn; the early return above does not count.
        // update() asks Qt for a repaint and does not paint at once.
        ++samplePagesDrawn_;
        Vp->update();
    });
    // The early return leaves only the lambda, so this line runs after it too.
    unsetCursor();
}

// Codes 1 to 4 pick their text by index, so 3 shows "Cannot access Printer"; the empty entry 0
// only keeps the numbers aligned. Zero and negative codes are shown as a number. From 5 up nothing
// is shown, which includes the 7 that optDuplex_Click handles itself.
void frmOptions::vp_Error() {
    runReported("Vp_Error", [&](ProcedureTrace &) {
        const int code = vp_.ErrorCode();
        if (code >= 5) return;
        static const std::array<const char *, 5> messages = {"", "Cannot open file", "Line too long",
                                                             "Cannot access Printer", "Printer fails to respond"};
        const std::string text = code <= 0 ? " Error number: " + std::to_string(code)
                                           : std::string(messages[static_cast<std::size_t>(code)]);
        showMessage(text, MessageIcon::None, AppTitle());
    });
}

} // namespace qm::options::windows
