// The options dialog's change handlers: each writes its control's value into Options and,
// where the page shows it, redraws the sample page.

#include "options/windows/frmOptions.h"

#include "options/windows/ColorButton.h"
#include "options/windows/ListSelection.h"
#include "options/windows/NumericEdit.h"
#include "options/windows/ReportedCall.h"

#include "common/AppInfo.h"
#include "options/OptionModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <cmath>

namespace qm::options::windows {

namespace {

// Connects the dialog's widgets to the functions that turn user input into option values. Combo
// box and radio button signals that only report a deselection are dropped in connectHandlers, so
// those handlers start from a real choice. Name, size and style changes go through
// fontAttribute_Click, both file buttons through browseInto, and the header and footer lists
// through headerFooterList_Click. Where a handler redraws, it writes the option first and calls
// UpdatePreview last, because the sample is drawn from Options. Selecting a row or setting text
// from code fires the same signals as the user does, so one handler can set off another.
constexpr int FontsPage = 1;
constexpr std::int32_t ColorModeMonochrome = 1;
constexpr std::int32_t ColorModeColour = 2;

// Gives the tick as text for the trace only, as in "Save Font Bold as 1"; the option itself is set
// from the bool.
std::string boxValue(bool ticked) { return ticked ? "1" : "0"; }

} // namespace

// Expects the widgets to exist already, since it dereferences the member pointers. A combo box
// reports index -1 when it is cleared or deselected, and the index tests keep that from being
// stored as a choice.
void frmOptions::connectHandlers() {
    connect(cmbDevice, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0) cmbDevice_Click();
    });
    connect(cmbBorders, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0) cmbBorders_Click();
    });
    // Typing and finishing are separate signals: changed stores the number as it is edited, and
    // the redraw waits for committed, so a half-typed number does not cost a sample page.
    connect(txtcolumns, &NumericEdit::changed, this, &frmOptions::txtcolumns_Change);
    connect(txtcolumns, &NumericEdit::committed, this, &frmOptions::UpdatePreview);
    // Switching radio buttons fires toggled twice, once for the button going off and once for the
    // one coming on. Only the ticked one calls the handler, so a switch is handled once, with the
    // new button's number.
    auto onTicked = [this](QRadioButton *button, int index, void (frmOptions::*handler)(int)) {
        connect(button, &QRadioButton::toggled, this, [this, index, handler](bool ticked) {
            if (ticked) (this->*handler)(index);
        });
    };
    // Orientation is numbered from 0 and the three groups after it from 1, leaving their slot 0
    // unused. The loop bounds must follow the array layout, because the same number is passed to
    // the handler.
    for (int i = 0; i < 2; ++i)
        onTicked(optOrientation[static_cast<std::size_t>(i)], i, &frmOptions::optOrientation_Click);
    for (int i = 1; i <= 4; ++i)
        onTicked(optPrintQuality[static_cast<std::size_t>(i)], i, &frmOptions::optPrintQuality_Click);
    for (int i = 1; i <= 4; ++i)
        onTicked(optLineSpacing[static_cast<std::size_t>(i)], i, &frmOptions::optLineSpacing_Click);
    for (int i = 1; i <= 3; ++i) onTicked(optDuplex[static_cast<std::size_t>(i)], i, &frmOptions::optDuplex_Click);
    connect(txtScaleOutput, &NumericEdit::changed, this, &frmOptions::txtScaleOutput_Change);
    connect(chkPrintIndex, &QCheckBox::toggled, this, &frmOptions::chkPrintIndex_Click);
    connect(chkPrintToc, &QCheckBox::toggled, this, &frmOptions::chkPrintToc_Click);
    connect(chkCountCoverSheetPages, &QCheckBox::toggled, this, &frmOptions::chkCountCoverSheetPages_Click);
    connect(chkDocumentAllTypes, &QCheckBox::toggled, this, &frmOptions::chkDocumentAllTypes_Click);
    connect(chkShowRestrictedMembers, &QCheckBox::toggled, this, &frmOptions::chkShowRestrictedMembers_Click);
    connect(txtCoversheetFileName, &QLineEdit::textChanged, this, &frmOptions::txtCoversheetFileName_Change);
    connect(cmdCoversheetFileName, &QPushButton::clicked, this, &frmOptions::cmdCoversheetFileName_Click);
    connect(txtEarlierBuildFileName, &QLineEdit::textChanged, this, &frmOptions::txtEarlierBuildFileName_Change);
    connect(cmdEarlierBuildFileName, &QPushButton::clicked, this, &frmOptions::cmdEarlierBuildFileName_Click);
    // The list pointer is captured by value, so all the lists can share a handler that works out
    // from the pointer which list it was.
    for (QComboBox *list : cmbHeader)
        connect(list, &QComboBox::currentIndexChanged, this, [this, list](int index) {
            if (index >= 0) headerFooterList_Click(list);
        });
    for (QComboBox *list : cmbFooter)
        connect(list, &QComboBox::currentIndexChanged, this, [this, list](int index) {
            if (index >= 0) headerFooterList_Click(list);
        });

    connect(lstFontFor, &QListWidget::itemClicked, this, &frmOptions::lstFontFor_Click);
    // Moving through the list by keyboard shows the category reached; extending the selection
    // with Shift or Ctrl keeps the categories selected, and font changes then apply to all.
    connect(lstFontFor, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem *> selected = lstFontFor->selectedItems();
        // ShowFontsFor changes the selection itself, and the showingFont_ test stops that from
        // starting another round. The single selected item must also be the current one, so a lone
        // item left selected while the focus is elsewhere is not shown.
        if (!showingFont_ && selected.size() == 1 && selected.front() == lstFontFor->currentItem())
            lstFontFor_Click(selected.front());
    });
    connect(cboFontName, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0) cboFontName_Click();
    });
    connect(cboFontSize, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0) cboFontSize_Click();
    });
    connect(chkFontBold, &QCheckBox::toggled, this, &frmOptions::chkFontBold_Click);
    connect(chkFontItalic, &QCheckBox::toggled, this, &frmOptions::chkFontItalic_Click);
    connect(chkFontUnderline, &QCheckBox::toggled, this, &frmOptions::chkFontUnderline_Click);
    connect(clrFonts, &ColorButton::colorChanged, this, &frmOptions::clrFonts_Change);
    connect(chkMonochromePrinting, &QCheckBox::toggled, this, &frmOptions::chkMonochromePrinting_Click);
    connect(cmdResetDefaultFonts, &QPushButton::clicked, this, &frmOptions::cmdResetDefaultFonts_Click);
    connect(tbMain, &QTabWidget::currentChanged, this, &frmOptions::tbMain_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmOptions::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmOptions::cmdCancel_Click);
}

void frmOptions::cmbDevice_Click() {
    if (fillingControls_) return;
    runReported("cmbDevice_Click", [&](ProcedureTrace &trace) {
        // The chosen name is stored before the surface is tried, so the option keeps it even when
        // the surface refuses the printer and falls back to the empty name.
        Options().Device = cmbDevice->currentText().toStdString();
        trace.Stage("Set Device = " + Options().Device);
        // The lists describe the chosen printer, so the surface takes it before they are filled.
        try {
            vp_.setDevice(cmbDevice->currentText());
        } catch (const Failure &) {
            vp_.setDevice(QString());
        }
        trace.Stage("DeviceChanged");
        // DeviceChanged may select a paper size and a bin, and since the dialog is not filling its
        // controls those selections run their own handlers and overwrite the stored size and bin.
        // The UpdatePreview after it covers the case where no size was selected and nothing has
        // been redrawn yet.
        DeviceChanged();
        UpdatePreview();
    });
}

void frmOptions::cmbBorders_Click() {
    if (fillingControls_) return;
    runReported("cmbBorders_Click", [&](ProcedureTrace &) {
        // The row number is the stored value, so the order of the entries in the list must match
        // the border numbers.
        Options().PageBorder = cmbBorders->currentIndex();
        UpdatePreview();
    });
}

// Stores the rounded count but does not redraw; that is left to the committed signal. When the box
// gives no number, for instance while it is empty, the option keeps its last value. In the default
// rounding mode halves go to the even neighbour, so 2.5 becomes 2 and 3.5 becomes 4.
void frmOptions::txtcolumns_Change() {
    if (fillingControls_) return;
    txtcolumns->markChanged();
    if (const std::optional<double> columns = txtcolumns->value())
        Options().Columns = static_cast<std::int32_t>(std::nearbyint(*columns));
}

void frmOptions::optOrientation_Click(int index) {
    if (fillingControls_) return;
    runReported("optOrientation_Click", [&](ProcedureTrace &) {
        Options().PageOrientation = index;
        UpdatePreview();
    });
}

void frmOptions::optPrintQuality_Click(int index) {
    if (fillingControls_) return;
    runReported("optPrintQuality_Click", [&](ProcedureTrace &) {
        // Quality is stored as the negated button number: button 1 gives -1 and button 4 gives -4.
        // Code that ticks a button from the option has to turn the sign back.
        Options().PrintQuality = -index;
        UpdatePreview();
    });
}

void frmOptions::optLineSpacing_Click(int index) {
    if (fillingControls_) return;
    runReported("optLineSpacing_Click", [&](ProcedureTrace &) {
        Options().LineSpacing = index;
        UpdatePreview();
    });
}

// Duplex is tried on the surface straight away, because only the attempt shows whether the printer
// supports it. Nothing is redrawn.
void frmOptions::optDuplex_Click(int index) {
    if (fillingControls_) return;
    runReported("optDuplex_Click", [&](ProcedureTrace &trace) {
        // A value the surface already has is not set again, so the error code is read only
        // straight after a real attempt.
        if (index != vp_.Duplex()) {
            trace.Stage("Set Duplex = " + std::to_string(index));
            vp_.setDuplex(index);
            constexpr int SettingNotSupported = 7;
            if (vp_.ErrorCode() == SettingNotSupported) {
                for (std::size_t i = 1; i < optDuplex.size(); ++i) {
                    // Qt does not let the ticked button of an exclusive group be unticked, so
                    // exclusivity is lifted around setChecked and then restored. The
                    // toggled(false) signals this causes are dropped in connectHandlers, so the
                    // handler is not entered again.
                    optDuplex[i]->setAutoExclusive(false);
                    optDuplex[i]->setChecked(false);
                    optDuplex[i]->setAutoExclusive(true);
                    optDuplex[i]->setEnabled(false);
                }
            }
        }
        Options().Duplex = index;
    });
}

void frmOptions::txtScaleOutput_Change() {
    // Acts while the controls are being filled as well.
    if (const std::optional<double> scale = txtScaleOutput->value())
        Options().ScaleOutput = static_cast<std::int32_t>(std::nearbyint(*scale));
}

void frmOptions::chkPrintIndex_Click() {
    if (fillingControls_) return;
    Options().PrintIndex = chkPrintIndex->isChecked();
}

void frmOptions::chkPrintToc_Click() {
    if (fillingControls_) return;
    Options().PrintToc = chkPrintToc->isChecked();
}

void frmOptions::chkCountCoverSheetPages_Click() {
    if (fillingControls_) return;
    Options().CountCoverSheetPages = chkCountCoverSheetPages->isChecked();
}

void frmOptions::chkDocumentAllTypes_Click() {
    if (fillingControls_) return;
    // Greying out the second box changes neither its tick nor ShowRestrictedMembers, so the
    // earlier choice is back when this box is ticked again.
    Options().DocumentAllTypes = chkDocumentAllTypes->isChecked();
    // Restricted members are written only with every type.
    chkShowRestrictedMembers->setEnabled(Options().DocumentAllTypes);
}

void frmOptions::chkShowRestrictedMembers_Click() {
    if (fillingControls_) return;
    Options().ShowRestrictedMembers = chkShowRestrictedMembers->isChecked();
}

void frmOptions::txtCoversheetFileName_Change() {
    if (fillingControls_) return;
    Options().CoverSheetFileName = txtCoversheetFileName->text().toStdString();
}

void frmOptions::cmdCoversheetFileName_Click() {
    // Used twice, as an entry of the filter list and as the filter chosen at the start. The two
    // texts must be identical for Qt to find the entry.
    const QString rtf = QStringLiteral("RTF File (*.Rtf) (*.rtf *.Rtf *.RTF)");
    browseInto("cmdCoversheetFileName_Click", *txtCoversheetFileName, coverSheetChooser_,
               QStringLiteral("All Files (*.*) (*);;%1;;Text File (*.txt) (*.txt *.TXT)").arg(rtf), rtf);
}

void frmOptions::txtEarlierBuildFileName_Change() {
    if (fillingControls_) return;
    Options().EarlierBuildFileName = txtEarlierBuildFileName->text().toStdString();
}

void frmOptions::cmdEarlierBuildFileName_Click() {
    browseInto("cmdEarlierBuildFileName_Click", *txtEarlierBuildFileName, earlierBuildChooser_,
               QStringLiteral("Type Libraries (*.tlb *.olb *.dll *.ocx *.exe);;All Files (*.*) (*)"), QString());
}

// Asks for a path and puts it in the box; it does not touch Options, because the box's textChanged
// handler stores the name. Putting back the text already there sends no signal and leaves the
// option as it is. selectedFilter is taken by value because Qt writes the filter the user ended on
// back through the pointer.
void frmOptions::browseInto(const char *procedure, QLineEdit &box, const FileChooser &chooser, const QString &filters,
                            QString selectedFilter) {
    if (fillingControls_) return;
    runReported(procedure, [&](ProcedureTrace &trace) {
        trace.Stage("Show the open file dialog");
        std::optional<QString> chosen;
        if (chooser) {
            chosen = chooser();
        } else {
            // The box's present text is the starting point, so the dialog opens at the file
            // already named. Qt returns an empty string on cancel, which leaves chosen without a
            // value.
            const QString path = QFileDialog::getOpenFileName(this, QString(), box.text(), filters,
                                                              selectedFilter.isEmpty() ? nullptr : &selectedFilter);
            if (!path.isEmpty()) chosen = path;
        }
        // Cancelling empties the name; the option follows through the text box's own handler.
        box.setText(chosen.value_or(QString()));
    });
}

// Works out which of the header and footer lists sent the change from its place in the arrays. The
// second footer list, for example, is not found in cmbHeader, has position 1 in cmbFooter, and so
// writes the Centre text of "Footer Codes".
void frmOptions::headerFooterList_Click(QComboBox *list) {
    if (fillingControls_) return;
    runReported("cmbHeaderFooter_Click", [&](ProcedureTrace &trace) {
        const bool header = std::find(cmbHeader.begin(), cmbHeader.end(), list) != cmbHeader.end();
        const auto &lists = header ? cmbHeader : cmbFooter;
        const std::size_t section =
            static_cast<std::size_t>(std::find(lists.begin(), lists.end(), list) - lists.begin());
        const std::string key = header ? "Header Codes" : "Footer Codes";
        trace.Stage("Get header codes object for " + key);
        clsHeaderCode &codes = Options().HeaderCodes.Item(key);
        // A reference, so the assignment below changes the stored codes and not a copy.
        std::string &text = section == 0 ? codes.Left : section == 1 ? codes.Centre : codes.Right;
        text = list->currentText().toStdString();
        UpdatePreview();
    });
}

// Gives the current item, which need not be the whole selection, and an empty string when there is
// none; callers test for that or pass it on.
QString frmOptions::currentCategory() const {
    const QListWidgetItem *item = lstFontFor->currentItem();
    return item ? item->text() : QString();
}

void frmOptions::lstFontFor_Click(QListWidgetItem *item) {
    if (fillingControls_ || !item) return;
    ShowFontsFor(item->text());
}

// Applies one attribute to every selected category, then redraws once. The value lands on whatever
// is selected at that moment, also while showingFont_ is set, so a font must be shown with only
// its own category selected or its values would spread to the others. Without a current item
// nothing is stored or drawn.
void frmOptions::fontAttribute_Click(const char *procedure, const char *stage,
                                     const std::function<void(clsFont &)> &apply, const std::string &valueText) {
    if (fillingControls_) return;
    runReported(procedure, [&](ProcedureTrace &trace) {
        if (!lstFontFor->currentItem()) return;
        for (const QListWidgetItem *item : lstFontFor->selectedItems()) {
            trace.Stage(stage + valueText);
            apply(Options().Fonts.Item(item->text().toStdString()));
        }
        if (showingFont_) return;
        trace.Stage("Update preview window");
        UpdatePreview();
    });
}

void frmOptions::cboFontName_Click() {
    const std::string name = cboFontName->currentText().toStdString();
    fontAttribute_Click(
        "cboFontName_Click", "Save Font name as ", [&](clsFont &font) { font.Name = name; }, name);
}

void frmOptions::cboFontSize_Click() {
    const std::string size = cboFontSize->currentText().toStdString();
    fontAttribute_Click(
        "cboFontSize_Click", "Save Font size as ",
        [&](clsFont &font) { font.Size = static_cast<std::int16_t>(std::stoi(size)); }, size);
}

void frmOptions::chkFontBold_Click() {
    const bool ticked = chkFontBold->isChecked();
    fontAttribute_Click(
        "chkFontBold_Click", "Save Font Bold as ", [&](clsFont &font) { font.Bold = ticked; }, boxValue(ticked));
}

void frmOptions::chkFontItalic_Click() {
    const bool ticked = chkFontItalic->isChecked();
    fontAttribute_Click(
        "chkFontItalic_Click", "Save Font Italic as ", [&](clsFont &font) { font.Italic = ticked; }, boxValue(ticked));
}

void frmOptions::chkFontUnderline_Click() {
    const bool ticked = chkFontUnderline->isChecked();
    fontAttribute_Click(
        "chkFontUnderline_Click", "Save Font Underline as ", [&](clsFont &font) { font.Underline = ticked; },
        boxValue(ticked));
}

// Stores the colour for the current category, not for the whole selection as fontAttribute_Click
// does.
void frmOptions::clrFonts_Change() {
    if (fillingControls_) return;
    runReported("clrFonts_Change", [&](ProcedureTrace &trace) {
        const QString category = currentCategory();
        if (category.isEmpty()) return;
        trace.Stage("Save Font color for " + category.toStdString());
        Options().Fonts.Item(category.toStdString()).Color = clrFonts->color();
        UpdatePreview();
    });
}

void frmOptions::chkMonochromePrinting_Click() {
    if (fillingControls_) return;
    runReported("chkMonochromePrinting_Click", [&](ProcedureTrace &) {
        Options().ColorMode = chkMonochromePrinting->isChecked() ? ColorModeMonochrome : ColorModeColour;
        UpdatePreview();
    });
}

void frmOptions::cmdResetDefaultFonts_Click() {
    if (fillingControls_) return;
    static const QString text = QStringLiteral("Are you sure that you want to reset default font attributes?");
    // A replacement set through setQuestion answers in place of the message box, so the reset can
    // run without a user.
    const bool yes = question_ ? question_(text)
                               : QMessageBox::question(this, QString::fromStdString(AppTitle()), text,
                                                       QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    if (!yes) return;
    Options().ResetFontDefaults();
    // ShowFontsFor needs one category to show. With none or several selected the first row is
    // taken; a single selected category stays.
    if (lstFontFor->selectedItems().size() != 1 && lstFontFor->count() > 0) lstFontFor->setCurrentRow(0);
    // The controls still show the values from before the reset, and a selection that did not
    // change sends no signal, so the font is shown again explicitly. The redraw is explicit too,
    // because the font handlers skip it while a font is being shown.
    ShowFontsFor(currentCategory());
    UpdatePreview();
}

void frmOptions::tbMain_Click() {
    if (fillingControls_) return;
    runReported("tbMain_Click", [&](ProcedureTrace &) {
        ConfigureTabOrder();
        // FontsPage is a tab position and must follow the order in which the pages are added. The
        // first row is chosen only when the list has no current item, so coming back to the page
        // keeps the category last looked at.
        if (tbMain->currentIndex() == FontsPage && !lstFontFor->currentItem() && lstFontFor->count() > 0) {
            lstFontFor->setCurrentRow(0);
            lstFontFor_Click(lstFontFor->item(0));
        }
    });
}

void frmOptions::cmdOK_Click() {
    // Saving comes first, so the dialog is accepted only once SaveOptions has returned.
    Options().SaveOptions();
    accept();
}

void frmOptions::cmdCancel_Click() {
    // Every change is already in Options and stays there; only saving is skipped.
    reject();
}

} // namespace qm::options::windows
