#pragma once
// The options dialog: five pages of controls over the option model, each control writing into
// Options the moment it changes, and a sample page drawn on the dialog's own rendering surface
// "Vp" after every change that affects the page. OK saves the options; Cancel only closes, the
// changes staying in force for the rest of the run.
//
// Controls carry the names their handlers are known by (cmbBorders, txtcolumns, ...) as object
// names. While FillingControls is set the dialog is filling its controls from Options and every
// change handler returns at once; while ShowingFont is set one category's font is being shown
// and the font handlers apply the value without redrawing.

#include "engine/clsPrint.h"
#include "options/OptionModel.h"
#include "output/PrinterSetup.h"

#include "qm/surface/Surface.h"
#include "qm/typelib/TypeLibService.h"

#include <QDialog>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace qm::options::windows {

class ColorButton;
class NumericEdit;
class PageView;

class frmOptions : public QDialog {
    Q_OBJECT

public:
    // Builds the dialog and loads it, hidden: every control filled from Options and the first
    // sample page drawn.
    explicit frmOptions(QWidget *parent = nullptr);
    ~frmOptions() override;

    // Fills every control from Options.
    void ShowOptions();
    // Shows one category's font in the font controls, leaving that category the only selected one.
    void ShowFontsFor(const QString &category);
    // Keyboard order of the page in front.
    void ConfigureTabOrder();

    // Page set-up.
    void DeviceChanged();
    void SetDevice(const std::string &name);
    void SetPaperSize(int paperSize);
    void SetPaperBin(int paperBin);
    void SetPageBorder(int border);
    void UpdatePreview();
    void ConvertMargins();
    // The Error event of Vp.
    void vp_Error();

    surface::Surface &sampleSurface() { return vp_; }
    PageView &samplePageView() { return *Vp; }
    // How many sample pages have been drawn since the dialog was built.
    int samplePagesDrawn() const { return samplePagesDrawn_; }
    bool fillingControls() const { return fillingControls_; }

    // The Defaults question (true: Yes) and the cover sheet file chooser (nothing: cancelled);
    // both ask the user unless replaced.
    using Question = std::function<bool(const QString &text)>;
    using FileChooser = std::function<std::optional<QString>()>;
    void setQuestion(Question question) { question_ = std::move(question); }
    void setCoverSheetChooser(FileChooser chooser) { coverSheetChooser_ = std::move(chooser); }
    void setEarlierBuildChooser(FileChooser chooser) { earlierBuildChooser_ = std::move(chooser); }

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Building the pages.
    QWidget *buildPageLayoutPage();
    QWidget *buildFontsPage();
    QWidget *buildHeaderFooterPage();
    QWidget *buildAdvancedPage();
    QWidget *buildGeneralPage();
    QWidget *buildPrinterFrame();
    void connectHandlers();
    void connectPageSetupHandlers();
    void Form_Load();
    void fillLists();

    // Change handlers.
    void cmbDevice_Click();
    void cmbBorders_Click();
    void txtcolumns_Change();
    void optOrientation_Click(int index);
    void optPrintQuality_Click(int index);
    void optLineSpacing_Click(int index);
    void optDuplex_Click(int index);
    void txtScaleOutput_Change();
    void chkPrintIndex_Click();
    void chkPrintToc_Click();
    void chkCountCoverSheetPages_Click();
    void chkDocumentAllTypes_Click();
    void chkShowRestrictedMembers_Click();
    void txtCoversheetFileName_Change();
    void cmdCoversheetFileName_Click();
    void txtEarlierBuildFileName_Change();
    void cmdEarlierBuildFileName_Click();
    // Lets the user choose a file for a file box (or asks `chooser` instead, in tests); cancelling
    // empties the box.
    void browseInto(const char *procedure, QLineEdit &box, const FileChooser &chooser, const QString &filters,
                    QString selectedFilter);
    void headerFooterList_Click(QComboBox *list);
    void lstFontFor_Click(QListWidgetItem *item);
    void fontAttribute_Click(const char *procedure, const char *stage, const std::function<void(clsFont &)> &apply,
                             const std::string &valueText);
    void cboFontName_Click();
    void cboFontSize_Click();
    void chkFontBold_Click();
    void chkFontItalic_Click();
    void chkFontUnderline_Click();
    void clrFonts_Change();
    void chkMonochromePrinting_Click();
    void cmdResetDefaultFonts_Click();
    void tbMain_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

    // Page set-up handlers.
    void cmbPaperSizes_Click();
    void cmbPaperBins_Click();
    void cboMeasuringSystem_Click();
    void txtMargins_Change(int index);

    void setMarginOption(int index, double value);
    QString currentCategory() const;
    void addSampleLines();

    // Page Layout
    QTabWidget *tbMain = nullptr;
    QComboBox *cmbBorders = nullptr;
    NumericEdit *txtcolumns = nullptr;
    QComboBox *cboMeasuringSystem = nullptr;
    std::array<NumericEdit *, 4> txtMargins{};
    QComboBox *cmbPaperSizes = nullptr;
    std::array<QRadioButton *, 2> optOrientation{};
    // Fonts
    QListWidget *lstFontFor = nullptr;
    QComboBox *cboFontName = nullptr;
    QComboBox *cboFontSize = nullptr;
    QCheckBox *chkFontBold = nullptr;
    QCheckBox *chkFontItalic = nullptr;
    QCheckBox *chkFontUnderline = nullptr;
    ColorButton *clrFonts = nullptr;
    QCheckBox *chkMonochromePrinting = nullptr;
    QPushButton *cmdResetDefaultFonts = nullptr;
    // Header / Footer
    std::array<QComboBox *, 3> cmbHeader{};
    std::array<QComboBox *, 3> cmbFooter{};
    // Advanced; index 0 unused, as the buttons are numbered from 1.
    std::array<QRadioButton *, 5> optPrintQuality{};
    std::array<QRadioButton *, 5> optLineSpacing{};
    std::array<QRadioButton *, 4> optDuplex{};
    NumericEdit *txtScaleOutput = nullptr;
    QComboBox *cmbPaperBins = nullptr;
    // General
    QCheckBox *chkPrintIndex = nullptr;
    QCheckBox *chkPrintToc = nullptr;
    QCheckBox *chkCountCoverSheetPages = nullptr;
    QCheckBox *chkDocumentAllTypes = nullptr;
    QCheckBox *chkShowRestrictedMembers = nullptr;
    QLineEdit *txtCoversheetFileName = nullptr;
    QPushButton *cmdCoversheetFileName = nullptr;
    QLineEdit *txtEarlierBuildFileName = nullptr;
    QPushButton *cmdEarlierBuildFileName = nullptr;
    // Every page
    QComboBox *cmbDevice = nullptr;
    PageView *Vp = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

    surface::Surface vp_;
    typelib::TypeInfoService typeInfo_;
    engine::clsPrint painter_{typeInfo_};
    std::optional<std::vector<std::string>> sampleLines_;

    bool fillingControls_ = false;
    bool showingFont_ = false;
    int samplePagesDrawn_ = 0;
    Question question_;
    FileChooser coverSheetChooser_;
    FileChooser earlierBuildChooser_;
};

} // namespace qm::options::windows
