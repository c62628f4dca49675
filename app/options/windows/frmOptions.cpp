// The options dialog: its controls, loading, and filling the controls from Options.

#include "options/windows/frmOptions.h"

#include "options/windows/ColorButton.h"
#include "options/windows/FontNames.h"
#include "options/windows/ListSelection.h"
#include "options/windows/MarginUnits.h"
#include "options/windows/NumericEdit.h"
#include "options/windows/PageView.h"
#include "options/windows/ReportedCall.h"
#include "options/windows/TabOrder.h"
#include "windowkit/WindowUtilities.h"

#include "common/AppInfo.h"
#include "options/OptionModel.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <cmath>
#include <cstdlib>

namespace qm::options::windows {

namespace {

// The dialog as designed, in twips; Qt's controls may ask for more and then get it.
constexpr int DesignWidthTwips = 7755;
// Twips are 1/1440 inch, so at 96 dots per inch the designed 7755 by 6465 twips come to 517 by 431
// pixels.
constexpr int DesignHeightTwips = 6465;
// What the sample page view needs beyond its 25 % room to show a letter page at 75 %.
constexpr int SampleGrowthTwips = 8400;

// Goes into cmbBorders through addItems, which keeps this order, so a name's position here (0 for
// "None" to 7 for "All") is its index in the list. Moving a name changes the index that stands for
// it.
const QStringList &borderNames() {
    static const QStringList names = {
        "None", "Bottom", "Top", "Top & Bottom", "Box Around", "Columns", "Columns, Top & Bottom", "All"};
    return names;
}

// ShowOptions looks up the stored header and footer codes among these texts, so a code spelled
// differently here no longer corresponds to options saved with the old spelling.
const QStringList &headerCodes() {
    static const QStringList codes = {"{Component Name}", "{Class Name}",  "{Date}",  "{Time}",
                                      "{Datetime}",       "{Page Number}", "{Blank}", "{File Name}"};
    return codes;
}

// Kept as text because ShowFontsFor looks a size up by its decimal text: a stored size of 10 is
// searched for as "10", while 13 has no entry. The list is written in numeric order and added as
// it stands; sorting it as text would put "10" before "6".
const QStringList &fontSizes() {
    static const QStringList sizes = {"6", "7", "8", "9", "10", "11", "12", "14", "16", "18", "20"};
    return sizes;
}

// Strips spaces, but not tabs or other white space, from both ends and keeps those inside: "
// Laser 1 " has its first other character at 2 and its last at 8, so 8 - 2 + 1 = 7 characters
// remain, "Laser 1".
std::string trimmedDevice(const std::string &device) {
    const auto first = device.find_first_not_of(' ');
    // An empty or all-blank name ends here with an empty string; going on would call substr with
    // npos as its start, which throws.
    if (first == std::string::npos) return {};
    return device.substr(first, device.find_last_not_of(' ') - first + 1);
}

// Divides as floating point and rounds to the nearest pixel, so small sizes do not lose a pixel to
// truncation. 4200 twips at 96 dots per inch give 4200 * 96 / 1440 = 280 pixels. Horizontal sizes
// need logicalDpiX and vertical ones logicalDpiY.
int twipsToPixels(int twips, int dotsPerInch) { return static_cast<int>(std::lround(twips * dotsPerInch / 1440.0)); }

// Gives a new control its object name and hands back the same pointer with its own type, so that
// creating, naming and assigning fit in one expression. The control still has no parent; the
// layout or tab widget it is put into supplies one.
template <class Control>
Control *named(Control *control, const char *name) {
    control->setObjectName(QString::fromLatin1(name));
    return control;
}

QLabel *labelFor(const QString &caption, QWidget *buddy) {
    auto *label = new QLabel(caption);
    // The buddy is what makes a mnemonic work: Alt with the letter after "&" in the caption moves
    // the focus to that control. A caption without "&" gets no such key.
    label->setBuddy(buddy);
    return label;
}

// Makes one margin edit with the range for inches. This is only a starting range: ShowOptions
// replaces the maximum with the one for the stored measuring system before it puts a margin in.
NumericEdit *marginEdit(const char *name) {
    auto *edit = named(new NumericEdit(MarginDecimals), name);
    edit->setRange(0, MaxMarginInches);
    edit->setIncrement(MarginIncrement);
    return edit;
}

} // namespace

// The order matters. The pages are built first, because connecting handlers and loading both need
// the controls to exist; the size is worked out once the layout is complete; the handlers are
// connected next; and Form_Load comes last, filling the controls and moving the dialog by its
// final size.
frmOptions::frmOptions(QWidget *parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmOptions"));
    // Fixed border, no control box, no minimise or maximise button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);
    vp_.setControlName(QString::fromLatin1(output::SampleSurfaceName));
    // Set before buildPrinterFrame gives the surface to the view, so the handler is in place
    // before the sample page is drawn. It captures this dialog and may only be called while the
    // dialog exists.
    vp_.setErrorHandler([this] { vp_Error(); });

    // The order of the addTab calls fixes the page numbers 0 to 4 that the switch in
    // ConfigureTabOrder uses, and showEvent returns to number 0. A page inserted or moved here
    // needs the same change there.
    tbMain = named(new QTabWidget, "tbMain");
    tbMain->addTab(buildPageLayoutPage(), QStringLiteral("Page Layout"));
    tbMain->addTab(buildFontsPage(), QStringLiteral("Fonts"));
    tbMain->addTab(buildHeaderFooterPage(), QStringLiteral("Header / Footer"));
    tbMain->addTab(buildAdvancedPage(), QStringLiteral("Advanced"));
    tbMain->addTab(buildGeneralPage(), QStringLiteral("General"));
    // Every page's tab in sight: the dialog grows to the width of the tab row.
    tbMain->tabBar()->setUsesScrollButtons(false);

    cmdOK = named(new QPushButton(QStringLiteral("OK")), "cmdOK");
    cmdCancel = named(new QPushButton(QStringLiteral("Cancel")), "cmdCancel");
    // Cancel is the default button: Enter closes without saving.
    cmdCancel->setDefault(true);

    auto *pages = new QHBoxLayout;
    // Room the dialog gains goes to the sample page; the pages of settings need no more.
    pages->addWidget(tbMain, 0);
    pages->addWidget(buildPrinterFrame(), 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(pages, 1);
    layout->addLayout(buttons);

    // At least its designed size; larger, the sample page grows with it, so that fonts and
    // colours can be judged.
    const QSize designed(twipsToPixels(DesignWidthTwips, logicalDpiX()),
                         twipsToPixels(DesignHeightTwips, logicalDpiY()));
    // sizeHint() is asked only now because it counts the pages, the printer frame and the button
    // row added above. expandedTo takes the larger width and the larger height separately, so a
    // font that needs more height does not widen the dialog.
    setMinimumSize(designed.expandedTo(sizeHint()));
    // Opened larger where the screen has room: at the designed size the sample's type is some
    // 3 pixels high, too small to judge a font by. The sample gains what the dialog gains, up to
    // the room a page needs at three quarters of its size.
    QSize opened = minimumSize();
    // Without a primary screen there is no room to measure, and the dialog opens at its minimum
    // size.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        // Nine tenths of the screen area left free by task bars and the like: 1920 by 1040 pixels
        // give 1728 by 936.
        const QSize room = screen->availableGeometry().size() * 9 / 10;
        // The view's own minimum of 4200 twips plus these 8400 makes 12600, which covers the 11880
        // twips that the 11 inch side of a letter page takes at 75 %.
        const QSize toSampleSize(twipsToPixels(SampleGrowthTwips, logicalDpiX()),
                                 twipsToPixels(SampleGrowthTwips, logicalDpiY()));
        // The minimum is applied last so that it wins on a small screen. At 96 dots per inch the
        // growth is 560 pixels: a minimum of 520 by 500 would grow to 1080 by 1060, and room of
        // 1728 by 936 cuts that to 1080 by 936.
        opened = (minimumSize() + toSampleSize).boundedTo(room).expandedTo(minimumSize());
    }
    resize(opened);
    setSizeGripEnabled(true);

    // Connected after the controls are built but before Form_Load fills them, so filling does
    // raise their signals; fillingControls_ is up meanwhile to tell such changes from the user's.
    connectHandlers();
    connectPageSetupHandlers();
    Form_Load();
}

frmOptions::~frmOptions() = default;

// Like the other page builders, creates the controls, stores them in the members and returns a
// page without a parent, which addTab then takes over. Lists whose content comes from the options
// or the printer stay empty here and are filled during Form_Load.
QWidget *frmOptions::buildPageLayoutPage() {
    auto *page = new QWidget;

    cmbBorders = named(new QComboBox, "cmbBorders");
    cmbBorders->addItems(borderNames());
    txtcolumns = named(new NumericEdit(0), "txtcolumns");
    txtcolumns->setRange(1, 5);
    txtcolumns->setIncrement(1);
    auto *layoutFrame = new QGroupBox(QStringLiteral("Layout"));
    auto *layoutForm = new QFormLayout(layoutFrame);
    layoutForm->addRow(labelFor(QStringLiteral("&Borders"), cmbBorders), cmbBorders);
    layoutForm->addRow(labelFor(QStringLiteral("&Columns"), txtcolumns), txtcolumns);

    cboMeasuringSystem = named(new QComboBox, "cboMeasuringSystem");
    static const std::array<const char *, 4> marginNames = {"txtMargins(0)", "txtMargins(1)", "txtMargins(2)",
                                                            "txtMargins(3)"};
    // The index has a fixed meaning shared with the grid below and with ShowOptions: 0 is top, 1
    // bottom, 2 left and 3 right.
    for (std::size_t i = 0; i < txtMargins.size(); ++i) txtMargins[i] = marginEdit(marginNames[i]);
    auto *marginsFrame = new QGroupBox(QStringLiteral("Margins"));
    auto *margins = new QGridLayout(marginsFrame);
    margins->addWidget(labelFor(QStringLiteral("Measure In"), cboMeasuringSystem), 0, 0);
    margins->addWidget(cboMeasuringSystem, 0, 1, 1, 3);
    margins->addWidget(labelFor(QStringLiteral("&Top"), txtMargins[0]), 1, 0);
    margins->addWidget(txtMargins[0], 1, 1);
    margins->addWidget(labelFor(QStringLiteral("Botto&m"), txtMargins[1]), 1, 2);
    margins->addWidget(txtMargins[1], 1, 3);
    margins->addWidget(labelFor(QStringLiteral("Le&ft"), txtMargins[2]), 2, 0);
    margins->addWidget(txtMargins[2], 2, 1);
    margins->addWidget(labelFor(QStringLiteral("Ri&ght"), txtMargins[3]), 2, 2);
    margins->addWidget(txtMargins[3], 2, 3);

    cmbPaperSizes = named(new QComboBox, "cmbPaperSizes");
    // Takes the width from a number of characters instead of the longest entry. The names arrive
    // after the dialog's minimum size has been worked out, and a long one must not make the list
    // ask for more room.
    cmbPaperSizes->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cmbPaperSizes->setMinimumContentsLength(12);
    auto *paperFrame = new QGroupBox(QStringLiteral("Paper Size"));
    (new QVBoxLayout(paperFrame))->addWidget(cmbPaperSizes);

    // The index follows the stored orientation as ShowOptions reads it: 0 for portrait, 1 for
    // landscape.
    optOrientation[0] = named(new QRadioButton(QStringLiteral("P&ortrait")), "optOrientation(0)");
    optOrientation[1] = named(new QRadioButton(QStringLiteral("&Landscape")), "optOrientation(1)");
    // The group box becomes the parent of both buttons, and Qt makes radio buttons with the same
    // parent exclude one another, so this pair does not interfere with other radio buttons.
    auto *orientationFrame = new QGroupBox(QStringLiteral("Orientation"));
    auto *orientation = new QHBoxLayout(orientationFrame);
    orientation->addWidget(optOrientation[0]);
    orientation->addWidget(optOrientation[1]);

    auto *column = new QVBoxLayout(page);
    column->addWidget(layoutFrame);
    column->addWidget(marginsFrame);
    column->addWidget(paperFrame);
    column->addWidget(orientationFrame);
    // The stretch takes up spare height, which keeps the frames together at the top of the page.
    column->addStretch(1);
    return page;
}

QWidget *frmOptions::buildFontsPage() {
    auto *page = new QWidget;
    lstFontFor = named(new QListWidget, "lstFontFor");
    // Several categories can be selected together, although the controls below show a single font.
    // ShowFontsFor reduces the selection to the category it shows.
    lstFontFor->setSelectionMode(QAbstractItemView::ExtendedSelection);
    cboFontName = named(new QComboBox, "cboFontName");
    cboFontName->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cboFontName->setMinimumContentsLength(10);
    cboFontSize = named(new QComboBox, "cboFontSize");
    chkFontBold = named(new QCheckBox(QStringLiteral("Bold")), "chkFontBold");
    chkFontBold->setToolTip(
        QStringLiteral("Select this option if you would like the font to be bold for the highlighted item"));
    chkFontItalic = named(new QCheckBox(QStringLiteral("Italic")), "chkFontItalic");
    chkFontItalic->setToolTip(
        QStringLiteral("Select this option if you would like the font to be italic for the highlighted item"));
    chkFontUnderline = named(new QCheckBox(QStringLiteral("Underline")), "chkFontUnderline");
    clrFonts = named(new ColorButton, "clrFonts");
    chkMonochromePrinting = named(new QCheckBox(QStringLiteral("Monochrome Printing")), "chkMonochromePrinting");
    cmdResetDefaultFonts = named(new QPushButton(QStringLiteral("Defaults")), "cmdResetDefaultFonts");

    auto *grid = new QGridLayout(page);
    grid->addWidget(labelFor(QStringLiteral("Fonts For"), lstFontFor), 0, 0, 1, 2);
    grid->addWidget(lstFontFor, 1, 0, 1, 2);
    grid->addWidget(labelFor(QStringLiteral("Name"), cboFontName), 2, 0);
    grid->addWidget(cboFontName, 2, 1);
    grid->addWidget(labelFor(QStringLiteral("Size"), cboFontSize), 3, 0);
    grid->addWidget(cboFontSize, 3, 1);
    auto *styles = new QHBoxLayout;
    styles->addWidget(chkFontBold);
    styles->addWidget(chkFontItalic);
    styles->addWidget(chkFontUnderline);
    grid->addLayout(styles, 4, 0, 1, 2);
    grid->addWidget(labelFor(QStringLiteral("Color"), clrFonts), 5, 0);
    grid->addWidget(clrFonts, 5, 1, Qt::AlignLeft);
    grid->addWidget(chkMonochromePrinting, 6, 0, 1, 2);
    grid->addWidget(cmdResetDefaultFonts, 7, 1, Qt::AlignRight);
    // Extra height goes to the category list in row 1; the rows of font settings keep their
    // natural height.
    grid->setRowStretch(1, 1);
    return page;
}

QWidget *frmOptions::buildHeaderFooterPage() {
    auto *page = new QWidget;
    static const std::array<const char *, 3> headerNames = {"cmbHeaderLeft", "cmbHeaderCentre", "cmbHeaderRight"};
    static const std::array<const char *, 3> footerNames = {"cmbFooterLeft", "cmbFooterCentre", "cmbFooterRight"};
    static const std::array<const char *, 3> captions = {"Left", "Centre", "Right"};
    // Builds the header and the footer group alike. The lists are passed by reference because the
    // lambda fills the member array itself: slot 0 is left, 1 centre and 2 right, the order in
    // which ShowOptions sets them.
    auto frame = [&](const QString &title, std::array<QComboBox *, 3> &lists,
                     const std::array<const char *, 3> &names) {
        auto *group = new QGroupBox(title);
        auto *form = new QFormLayout(group);
        for (std::size_t i = 0; i < lists.size(); ++i) {
            lists[i] = named(new QComboBox, names[i]);
            form->addRow(labelFor(QString::fromLatin1(captions[i]), lists[i]), lists[i]);
        }
        return group;
    };
    auto *note = new QLabel(QStringLiteral("The Header and Footer is composed of 3 sections. The 1st section is "
                                           "left-justified, the 2nd is centered, and the 3rd is right justified."));
    // Without wrapping the note would ask for the width of its whole text on one line, and the
    // dialog's minimum size would grow with it.
    note->setWordWrap(true);
    auto *column = new QVBoxLayout(page);
    column->addWidget(frame(QStringLiteral("Header"), cmbHeader, headerNames));
    column->addWidget(frame(QStringLiteral("Footer"), cmbFooter, footerNames));
    column->addWidget(note);
    column->addStretch(1);
    return page;
}

QWidget *frmOptions::buildAdvancedPage() {
    auto *page = new QWidget;
    // Builds a group of radio buttons numbered from 1, so that the index equals the option's
    // number. Slot 0 gets no button, and the array therefore needs one slot more than there are
    // captions. Taking the array as auto lets groups of different length share the code. Each
    // group box is a separate parent, which lets one button be ticked in every group.
    auto options = [](const QString &title, auto &buttons, const QStringList &captions, const char *name) {
        auto *group = new QGroupBox(title);
        auto *column = new QVBoxLayout(group);
        column->setSpacing(2);
        // The caption is one behind the button number: for the duplex group i = 1 takes
        // captions[0], "Simplex", names the button "optDuplex(1)" and stores it in slot 1.
        for (int i = 1; i <= captions.size(); ++i) {
            auto *button = new QRadioButton(captions[i - 1]);
            button->setObjectName(QStringLiteral("%1(%2)").arg(QString::fromLatin1(name)).arg(i));
            buttons[static_cast<std::size_t>(i)] = button;
            column->addWidget(button);
        }
        return group;
    };
    // "Meduim" is the caption users know.
    QGroupBox *quality = options(QStringLiteral("Print Quality"), optPrintQuality, {"Draft", "Low", "Meduim", "High"},
                                 "optPrintQuality");
    // The captions must stay in the order of the stored numbers: 1 is single, 2 is 1.5 lines, 3 is
    // double and 4 is half a line. ShowOptions ticks the button by that number.
    QGroupBox *spacing = options(QStringLiteral("Line Spacing"), optLineSpacing,
                                 {"Single line spacing", "1.5 line spacing", "Double line spacing", ".5 line spacing"},
                                 "optLineSpacing");
    QGroupBox *duplex =
        options(QStringLiteral("Duplex"), optDuplex, {"Simplex", "Horizontal", "Vertical"}, "optDuplex");

    txtScaleOutput = named(new NumericEdit(0), "txtScaleOutput");
    txtScaleOutput->setRange(25, 150);
    txtScaleOutput->setIncrement(1);
    txtScaleOutput->setToolTip(QStringLiteral("The value must be between 25 and  150"));
    cmbPaperBins = named(new QComboBox, "cmbPaperBins");
    // Qt shows this text while the list has no current entry, that is, at index -1; it is not an
    // entry that could be chosen.
    cmbPaperBins->setPlaceholderText(QStringLiteral("(None)"));

    auto *grid = new QGridLayout(page);
    grid->addWidget(quality, 0, 0);
    grid->addWidget(duplex, 0, 1);
    grid->addWidget(spacing, 1, 0, 1, 2);
    auto *scale = new QHBoxLayout;
    scale->addWidget(labelFor(QStringLiteral("Scale output"), txtScaleOutput));
    scale->addWidget(txtScaleOutput);
    scale->addWidget(new QLabel(QStringLiteral("%")));
    scale->addStretch(1);
    grid->addLayout(scale, 2, 0, 1, 2);
    auto *bin = new QHBoxLayout;
    bin->addWidget(labelFor(QStringLiteral("Paper bin"), cmbPaperBins));
    bin->addWidget(cmbPaperBins, 1);
    grid->addLayout(bin, 3, 0, 1, 2);
    grid->setRowStretch(4, 1);
    return page;
}

QWidget *frmOptions::buildGeneralPage() {
    auto *page = new QWidget;
    chkPrintIndex = named(new QCheckBox(QStringLiteral("Print index")), "chkPrintIndex");
    chkPrintIndex->setToolTip(QStringLiteral("Select this option to print cross reference of functions/procedures"));
    chkPrintToc = named(new QCheckBox(QStringLiteral("Print table of contents (TOC)")), "chkPrintToc");
    txtCoversheetFileName = named(new QLineEdit, "txtCoversheetFileName");
    cmdCoversheetFileName = named(new QPushButton(QStringLiteral("...")), "cmdCoversheetFileName");
    // One dot more than the caption plus 16 pixels for the button's edges; a push button's usual
    // width would take room from the file name beside it.
    cmdCoversheetFileName->setFixedWidth(
        cmdCoversheetFileName->fontMetrics().horizontalAdvance(QStringLiteral("....")) + 16);
    txtEarlierBuildFileName = named(new QLineEdit, "txtEarlierBuildFileName");
    txtEarlierBuildFileName->setToolTip(
        QStringLiteral("An earlier build of the libraries: the document then has a chapter of what changed since it"));
    cmdEarlierBuildFileName = named(new QPushButton(QStringLiteral("...")), "cmdEarlierBuildFileName");
    // Reads the width fixed just above, so it must come after that call; both buttons then line
    // up.
    cmdEarlierBuildFileName->setFixedWidth(cmdCoversheetFileName->width());
    chkCountCoverSheetPages =
        named(new QCheckBox(QStringLiteral("Count the cover sheet in page numbers")), "chkCountCoverSheetPages");
    chkCountCoverSheetPages->setToolTip(
        QStringLiteral("Select this option to number the first page after the cover sheet as page 2, not page 1"));

    chkDocumentAllTypes =
        named(new QCheckBox(QStringLiteral("Document interfaces, modules and aliases")), "chkDocumentAllTypes");
    chkDocumentAllTypes->setToolTip(QStringLiteral(
        "Select this option to document every interface of a library, not only those its classes expose"));
    chkShowRestrictedMembers =
        named(new QCheckBox(QStringLiteral("Show restricted members")), "chkShowRestrictedMembers");
    chkShowRestrictedMembers->setToolTip(
        QStringLiteral("Select this option to write the members a Basic client may not call, marked restricted"));

    auto *group = new QGroupBox(QStringLiteral("General"));
    auto *column = new QVBoxLayout(group);
    column->addWidget(chkPrintIndex);
    column->addWidget(chkPrintToc);
    column->addWidget(chkDocumentAllTypes);
    column->addWidget(chkShowRestrictedMembers);
    column->addWidget(labelFor(QStringLiteral("Coversheet file name"), txtCoversheetFileName));
    auto *file = new QHBoxLayout;
    file->addWidget(txtCoversheetFileName, 1);
    file->addWidget(cmdCoversheetFileName);
    column->addLayout(file);
    column->addWidget(chkCountCoverSheetPages);
    column->addWidget(labelFor(QStringLiteral("Changes since earlier build"), txtEarlierBuildFileName));
    auto *earlier = new QHBoxLayout;
    earlier->addWidget(txtEarlierBuildFileName, 1);
    earlier->addWidget(cmdEarlierBuildFileName);
    column->addLayout(earlier);
    auto *outer = new QVBoxLayout(page);
    outer->addWidget(group);
    outer->addStretch(1);
    return page;
}

// Builds the part that stays in sight whichever page is chosen: the printer list and the sample
// page. The view keeps a reference to vp_ instead of a copy, so what is drawn on that surface is
// what it shows.
QWidget *frmOptions::buildPrinterFrame() {
    auto *frame = new QGroupBox(QStringLiteral("&Printer"));
    cmbDevice = named(new QComboBox, "cmbDevice");
    cmbDevice->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cmbDevice->setMinimumContentsLength(12);
    Vp = named(new PageView(vp_), "Vp");
    // Lets the view take the focus by Tab as well as by a click, which its place in
    // ConfigureTabOrder depends on.
    Vp->setFocusPolicy(Qt::StrongFocus);
    // Room for a whole letter page at the smallest zoom, 25 %, upright or on its side.
    Vp->setMinimumSize(twipsToPixels(4200, logicalDpiX()), twipsToPixels(4200, logicalDpiY()));
    Vp->setToolTip(QStringLiteral("Click to see the sample page larger"));
    // Passes on the same surface, so the larger window shows the sample page as it already stands,
    // with no second rendering asked for here.
    connect(Vp, &PageView::clicked, this, [this] { showEnlarged(vp_, this); });
    auto *column = new QVBoxLayout(frame);
    column->addWidget(cmbDevice);
    column->addWidget(Vp, 1);
    return frame;
}

// Fills the dialog once, at the end of construction. The lists and the font categories have to be
// there before ShowOptions, which selects entries in them, and the preview comes after that so
// that it is drawn from the finished state. A failing stage is reported and the stages after it
// are skipped.
void frmOptions::Form_Load() {
    runReported("Form_Load", [&](ProcedureTrace &trace) {
        trace.Stage("Show caption");
        ui::ShowCaption(*this);
        fillingControls_ = true;
        fillLists();
        trace.Stage("DeviceChanged");
        DeviceChanged();
        trace.Stage("Fill font categories");
        for (const std::string &category : FontCategories()) addSorted(*lstFontFor, QString::fromStdString(category));
        lstFontFor->setCurrentRow(0);
        trace.Stage("ShowOptions");
        ShowOptions();
        // ShowOptions lowers fillingControls_ when it ends, so the flag is already down while the
        // preview is updated.
        UpdatePreview();
        fillingControls_ = false;
        trace.Stage("Centre the form");
        if (const QScreen *screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            // Half of the spare room goes to each side: a dialog of 1080 by 936 in an area of 1920
            // by 1040 is moved by 420 and 52 pixels. The area's own left and top are added because
            // it need not start at 0, for instance beside a task bar.
            move(area.left() + (area.width() - width()) / 2, area.top() + (area.height() - height()) / 2);
        }
        unsetCursor();
    });
    // Repeated outside the traced call because a failure leaves the action before its own reset.
    // With the flag still up, later changes by the user would look like filling.
    fillingControls_ = false;
}

void frmOptions::fillLists() {
    addSorted(*cboMeasuringSystem, QStringLiteral("Inches"));
    addSorted(*cboMeasuringSystem, QStringLiteral("Centimeters"));
    // Only a temporary choice; ShowOptions selects the stored measuring system.
    cboMeasuringSystem->setCurrentIndex(0);

    // Only the first list is built through addSorted. The other five copy its finished entries one
    // by one, so all six hold the same codes in the same order.
    QComboBox &first = *cmbHeader[0];
    for (const QString &code : headerCodes()) addSorted(first, code);
    for (QComboBox *list : {cmbHeader[1], cmbHeader[2], cmbFooter[0], cmbFooter[1], cmbFooter[2]})
        for (int i = 0; i < first.count(); ++i) list->addItem(first.itemText(i));

    // Qt offers the same families for printing as for the screen, so the printer's fonts and the
    // screen's are one list here.
    cboFontName->clear();
    for (const QString &name : fontNamesOffered()) addSorted(*cboFontName, name);

    cboFontSize->addItems(fontSizes());
}

// Copies the stored options into the controls and leaves the options themselves to other code.
// Stored numbers that match no button fall back to a default, so that each group still ends up
// with a ticked one. If a stage fails, the controls of the later stages keep what they showed
// before.
void frmOptions::ShowOptions() {
    runReported("ShowOptions", [&](ProcedureTrace &trace) {
        fillingControls_ = true;
        clsOptions &options = Options();
        trace.Stage("Set device");
        SetDevice(trimmedDevice(options.Device));
        trace.Stage("Set paper bin");
        SetPaperBin(options.PaperBin);
        txtcolumns->setValue(options.Columns);
        SetPageBorder(options.PageBorder);
        SetPaperSize(options.PaperSize);
        txtScaleOutput->setValue(options.ScaleOutput);

        trace.Stage("Set print quality");
        // Stored qualities run from -1 to -4 and the buttons from 1 to 4, so the sign is turned:
        // -3 ticks button 3. A number outside that range, such as 0 or 600, ticks button 4,
        // "High".
        const int quality = options.PrintQuality >= -4 && options.PrintQuality <= -1 ? -options.PrintQuality : 4;
        optPrintQuality[static_cast<std::size_t>(quality)]->setChecked(true);
        // Numbers outside 1 to 4 show as single spacing: a stored 0 or 7 ticks button 1.
        const int spacing = options.LineSpacing >= 1 && options.LineSpacing <= 4 ? options.LineSpacing : 1;
        optLineSpacing[static_cast<std::size_t>(spacing)]->setChecked(true);
        // Only a stored 1 shows as landscape; 0 and every other number show as portrait.
        const int orientation = options.PageOrientation == 1 ? 1 : 0;
        optOrientation[static_cast<std::size_t>(orientation)]->setChecked(true);
        // The fallback here is the last button: 1 ticks "Simplex", but 0 or 4 ticks button 3,
        // "Vertical".
        const int duplex = options.Duplex >= 1 && options.Duplex <= 3 ? options.Duplex : 3;
        optDuplex[static_cast<std::size_t>(duplex)]->setChecked(true);

        trace.Stage("Set margins");
        // The edits take margins up to the maximum of the system they are in.
        for (NumericEdit *edit : txtMargins) edit->setMaximum(maxMarginFor(options.MeasuringSystem));
        txtMargins[0]->setValue(options.MarginTop);
        txtMargins[1]->setValue(options.MarginBottom);
        txtMargins[2]->setValue(options.MarginLeft);
        txtMargins[3]->setValue(options.MarginRight);
        chkMonochromePrinting->setChecked(options.ColorMode == 1);
        // These two texts must be spelled as in fillLists, because the entry is looked up by its
        // text. A system that is not inches is shown as centimeters.
        ui::PositionItemInControl(*cboMeasuringSystem, isInches(options.MeasuringSystem)
                                                           ? QStringLiteral("Inches")
                                                           : QStringLiteral("Centimeters"));

        trace.Stage("Set header codes");
        const clsHeaderCode &header = options.HeaderCodes.Item("Header Codes");
        const clsHeaderCode &footer = options.HeaderCodes.Item("Footer Codes");
        ui::PositionItemInControl(*cmbHeader[0], QString::fromStdString(header.Left));
        ui::PositionItemInControl(*cmbHeader[1], QString::fromStdString(header.Centre));
        ui::PositionItemInControl(*cmbHeader[2], QString::fromStdString(header.Right));
        ui::PositionItemInControl(*cmbFooter[0], QString::fromStdString(footer.Left));
        ui::PositionItemInControl(*cmbFooter[1], QString::fromStdString(footer.Centre));
        ui::PositionItemInControl(*cmbFooter[2], QString::fromStdString(footer.Right));

        trace.Stage("Set general options");
        txtCoversheetFileName->setText(QString::fromStdString(options.CoverSheetFileName));
        txtEarlierBuildFileName->setText(QString::fromStdString(options.EarlierBuildFileName));
        chkPrintIndex->setChecked(options.PrintIndex);
        chkPrintToc->setChecked(options.PrintToc);
        chkCountCoverSheetPages->setChecked(options.CountCoverSheetPages);
        chkDocumentAllTypes->setChecked(options.DocumentAllTypes);
        chkShowRestrictedMembers->setChecked(options.ShowRestrictedMembers);
        chkShowRestrictedMembers->setEnabled(options.DocumentAllTypes);
        trace.Stage("Show fonts");
        // Shows the font of the category in the first row, which need not be the first that
        // FontCategories() returns, since the rows are added through addSorted. With no categories
        // item(0) would be null, so the step is skipped.
        if (lstFontFor->count() > 0) ShowFontsFor(lstFontFor->item(0)->text());
    });
    // Lowered out here so that it also happens when a stage above has failed.
    fillingControls_ = false;
}

// Makes one category the selected one and shows its font in the controls. showingFont_ is up
// meanwhile to mark the changes as coming from code; it is lowered after the traced call, so a
// failed lookup cannot leave it up.
void frmOptions::ShowFontsFor(const QString &category) {
    runReported("ShowFontsFor", [&](ProcedureTrace &trace) {
        showingFont_ = true;
        trace.Stage("Select " + category.toStdString());
        QListWidgetItem *shown = nullptr;
        for (int i = 0; i < lstFontFor->count(); ++i) {
            QListWidgetItem *item = lstFontFor->item(i);
            const bool isShown = item->text().compare(category, Qt::CaseInsensitive) == 0;
            // Set for every row, not just the match, so an earlier selection of several categories
            // shrinks to this one. If no row matches, nothing stays selected and the current row
            // is left where it was.
            item->setSelected(isShown);
            if (isShown && !shown) shown = item;
        }
        // Moves the current row, where the keyboard continues from, to the shown category; the
        // selection itself was settled by the loop.
        if (shown) lstFontFor->setCurrentItem(shown, QItemSelectionModel::Current);
        trace.Stage("Get fonts object for " + category.toStdString());
        const clsFont &font = Options().Fonts.Item(category.toStdString());
        ui::PositionItemInControl(*cboFontName, QString::fromStdString(font.Name));
        ui::PositionItemInControl(*cboFontSize, QString::number(font.Size));
        clrFonts->setColor(font.Color);
        chkFontBold->setChecked(font.Bold);
        chkFontItalic->setChecked(font.Italic);
        chkFontUnderline->setChecked(font.Underline);
    });
    showingFont_ = false;
}

// Sets the keyboard order for the page now in front, so it has to run again after each change of
// page. The page's own controls come first and the shared ones after them. The list object is
// local: it is needed only until SetTabOrder has passed the order on to the widgets.
void frmOptions::ConfigureTabOrder() {
    runReported("ConfigureTabOrder", [&](ProcedureTrace &trace) {
        trace.Stage("Enable the controls of every page");
        for (QWidget *control : std::initializer_list<QWidget *>{cmbDevice, Vp, cmdOK, cmdCancel, tbMain})
            control->setEnabled(true);
        clsTabOrder order;
        switch (tbMain->currentIndex()) {
        case 0:
            order.Add(cmbBorders);
            order.Add(txtcolumns);
            order.Add(cboMeasuringSystem);
            for (NumericEdit *edit : txtMargins) order.Add(edit);
            order.Add(cmbPaperSizes);
            order.Add(optOrientation[0]);
            order.Add(optOrientation[1]);
            break;
        case 1:
            for (QWidget *control :
                 std::initializer_list<QWidget *>{lstFontFor, cboFontName, cboFontSize, chkFontBold, chkFontItalic,
                                                  chkFontUnderline, clrFonts, chkMonochromePrinting})
                order.Add(control);
            break;
        case 2:
            for (QComboBox *list : cmbHeader) order.Add(list);
            for (QComboBox *list : cmbFooter) order.Add(list);
            break;
        case 3:
            // These loops start at 1 because slot 0 of each array holds no button. As this page's
            // list begins with radio buttons, the focus goes to a ticked one instead of simply the
            // first.
            for (std::size_t i = 1; i < optPrintQuality.size(); ++i) order.Add(optPrintQuality[i]);
            for (std::size_t i = 1; i < optLineSpacing.size(); ++i) order.Add(optLineSpacing[i]);
            for (std::size_t i = 1; i < optDuplex.size(); ++i) order.Add(optDuplex[i]);
            order.Add(txtScaleOutput);
            order.Add(cmbPaperBins);
            break;
        case 4:
            order.Add(chkPrintIndex);
            order.Add(chkPrintToc);
            order.Add(chkDocumentAllTypes);
            order.Add(chkShowRestrictedMembers);
            order.Add(txtCoversheetFileName);
            order.Add(cmdCoversheetFileName);
            order.Add(chkCountCoverSheetPages);
            order.Add(txtEarlierBuildFileName);
            order.Add(cmdEarlierBuildFileName);
            break;
        // Without a current page the index is -1, and only the shared controls are chained.
        default: break;
        }
        for (QWidget *control : std::initializer_list<QWidget *>{cmbDevice, Vp, cmdOK, cmdCancel, tbMain})
            order.Add(control);
        trace.Stage("SetTabOrder");
        order.SetTabOrder();
    });
}

// Both branches are needed: setCurrentIndex reports a change only when the index really differs,
// so with page 0 already in front nothing else would set the order and the first focus.
void frmOptions::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // The dialog always opens on its first page.
    if (tbMain->currentIndex() != 0) tbMain->setCurrentIndex(0); // its page-change handler sets the tab order
    else ConfigureTabOrder();
    raise();
    activateWindow();
}

} // namespace qm::options::windows
