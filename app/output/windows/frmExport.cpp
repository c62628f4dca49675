/*
 * Builds the export dialog, keeps its file name, format and folder in step with the options and
 * the run state, and starts the run. The target is held in three places: the text box,
 * run().ExportFileName and, for the folder, Options().ExportPath. The constructor selects the
 * stored format and derives the default name from it; Export checks the typed name, stores it,
 * closes the dialog and only then calls previewObjects. showExportDialog looks at ExportFileName
 * afterwards, and an empty one means that nothing is to be exported.
 */
#include "output/windows/frmExport.h"

#include "common/AppInfo.h"
#include "common/ProcedureTrace.h"
#include "common/UserMessage.h"
#include "options/OptionModel.h"
#include "output/ExportOutput.h"
#include "output/RunChecks.h"
#include "output/RunState.h"
#include "windowkit/WindowUtilities.h"

#include "qm/surface/Surface.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace qm::output {

namespace {

constexpr const char *Module = "frmExport";

// Filter entries (1-based) that the file dialog starts on for each kind of format.
constexpr int RtfFilter = 2;
constexpr int HtmlFilter = 3;
constexpr int PdfFilter = 4;

std::string folderOf(const QString &file) { return QFileInfo(file).absolutePath().toStdString(); }

QString joined(const std::string &folder, const QString &name) {
    return QDir(QString::fromStdString(folder)).filePath(name);
}

} // namespace

QString programBaseName() { return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName(); }

// simplified() first turns tabs, line breaks and runs of blanks into single spaces; then each
// character outside letters, digits and the listed marks becomes "_". So "..Sales/Plan?" gives
// "..Sales_Plan_" and, with the leading dots gone, "Sales_Plan_".
QString exportBaseName(const QString &documentName) {
    QString name;
    for (const QChar c : documentName.simplified())
        name += c.isLetterOrNumber() || QStringLiteral(" -_.()").contains(c) ? c : QLatin1Char('_');
    // No leading dot: the file would be hidden.
    while (name.startsWith(QLatin1Char('.')) || name.startsWith(QLatin1Char(' '))) name.remove(0, 1);
    name = name.trimmed();
    return name.isEmpty() ? programBaseName() : name;
}

QString defaultExportFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Qt may name a documents folder that does not exist, hence the test on the disk.
    if (!documents.isEmpty() && QFileInfo(documents).isDir()) return documents;
    return QDir::homePath();
}

void deleteEarlierPageFiles(const QString &exportFile) {
    const QFileInfo file(exportFile);
    const QString suffix = file.suffix().isEmpty() ? QString() : QLatin1Char('.') + file.suffix();
    // At least one digit must stand between the name and the ending, and the pattern is anchored
    // at both ends: for doc.html it matches doc1.html and doc12.html, but neither doc.html itself
    // nor mydoc1.html. Escaping keeps a dot in the name from matching other characters.
    const QRegularExpression pageFile(
        QRegularExpression::anchoredPattern(QRegularExpression::escape(file.completeBaseName()) +
                                            QStringLiteral("[0-9]+") + QRegularExpression::escape(suffix)));
    QDir folder = file.absoluteDir();
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden))
        if (pageFile.match(name).hasMatch()) folder.remove(name);
}

frmExport::frmExport(QWidget *parent, std::function<void(bool preview)> previewObjects, const QString &documentName)
    : QDialog(parent), previewObjects_(std::move(previewObjects)), baseName_(exportBaseName(documentName)) {
    setObjectName(QString::fromLatin1(Module));
    runFileDialog = [](QFileDialog &dialog) -> std::optional<QString> {
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
        return dialog.selectedFiles().front();
    };

    txtExportFile = new QLineEdit(this);
    txtExportFile->setObjectName(QStringLiteral("txtExportFile"));
    txtExportFile->setMinimumWidth(360);
    cmdSelectExportFile = new QPushButton(QStringLiteral("..."), this);
    cmdSelectExportFile->setFixedWidth(32);

    auto *formats = new QGroupBox(QStringLiteral("Export format"), this);
    auto *formatLayout = new QVBoxLayout(formats);
    auto *group = new QButtonGroup(this);
    // The hidden buttons stay out of the layout but join the group and the map, because
    // selectedFormat() looks up the formats of SelectionOrder with at(), which throws for a
    // missing one.
    for (const FormatButton &button : FormatButtons) {
        auto *option = new QRadioButton(QString::fromLatin1(button.caption), formats);
        option->setVisible(button.shown);
        if (button.shown) formatLayout->addWidget(option);
        group->addButton(option, button.format);
        optFormat[button.format] = option;
    }
    // RTF stays selected when the stored format has no button.
    optFormat[4]->setChecked(true);

    chkViewExportedFile = new QCheckBox(QStringLiteral("Open exported file"), this);
    chkViewExportedFile->setChecked(true);
    cmdOk = new QPushButton(QStringLiteral("Export"), this);
    cmdOk->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);

    auto *fileLine = new QHBoxLayout;
    fileLine->addWidget(txtExportFile, 1);
    fileLine->addWidget(cmdSelectExportFile);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(chkViewExportedFile);
    buttons->addStretch();
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Export to file name:"), this));
    layout->addLayout(fileLine);
    layout->addWidget(formats);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // These signals come from the user's clicks, not from setChecked(), so loading the settings
    // below runs no handler.
    connect(group, &QButtonGroup::idClicked, this, [this](int format) { optFormat_Click(format); });
    connect(chkViewExportedFile, &QCheckBox::clicked, this, [this] { chkViewExportedFile_Click(); });
    connect(cmdSelectExportFile, &QPushButton::clicked, this, [this] { cmdSelectExportFile_Click(); });
    connect(cmdOk, &QPushButton::clicked, this, [this] { cmdOk_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

    runTraced(Module, "Form_Load", [&](ProcedureTrace &trace) {
        ui::ShowCaption(*this);
        trace.Stage("Select format");
        for (auto &[format, option] : optFormat) option->setEnabled(true);
        // A format whose button is not shown (0 and 2, the first use's 0 among them) shows as the
        // shown button of the same format, so that one format always reads as selected.
        int format = options::Options().ExportFormat;
        if (format == surface::ExportHtmlPlainHidden) format = surface::ExportHtmlPlain;
        if (format == surface::ExportHtmlPagedHidden) format = surface::ExportHtmlPaged;
        if (const auto chosen = optFormat.find(format); chosen != optFormat.end()) chosen->second->setChecked(true);
        // Comes after the format is checked, since the extension is taken from the checked button.
        applyDefaultFileName();
        chkViewExportedFile->setChecked(options::Options().ViewExportedFile);
    });
    adjustSize();
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

int frmExport::selectedFormat() const {
    for (int format : SelectionOrder)
        if (optFormat.at(format)->isChecked()) return format;
    return 0;
}

// Joins the remembered folder, the document's base name and the checked format's extension, then
// writes the result to the text box and the run state, replacing what was there.
void frmExport::applyDefaultFileName() {
    options::clsOptions &options = options::Options();
    // The program's folder is seldom one a user may write to, or would look in.
    // Blank as well as empty: the settings store keeps an empty text as a single space.
    if (QString::fromStdString(options.ExportPath).trimmed().isEmpty())
        options.ExportPath = defaultExportFolder().toStdString();
    const QString name =
        joined(options.ExportPath, baseName_ + QString::fromStdString(exportExtension(selectedFormat())));
    txtExportFile->setText(name);
    run().ExportFileName = name.toStdString();
    options.ExportPath = folderOf(name);
}

// The group has already checked the clicked button, so the default name gets the new extension. A
// name typed by hand is replaced, while a folder chosen in the file dialog is kept through
// ExportPath.
void frmExport::optFormat_Click(int format) {
    runTraced(Module, "optFormat_Click", [&](ProcedureTrace &) {
        applyDefaultFileName();
        options::Options().ExportFormat = format;
        if (txtExportFile->text().trimmed().isEmpty()) {
            showMessage("Please specify export filename");
            txtExportFile->setFocus();
        }
    });
}

void frmExport::chkViewExportedFile_Click() { options::Options().ViewExportedFile = chkViewExportedFile->isChecked(); }

void frmExport::cmdSelectExportFile_Click() {
    runTraced(Module, "cmdSelectExportFile_Click", [&](ProcedureTrace &trace) {
        setWindowTitle(QString::fromStdString(AppTitle()));
        const int format = selectedFormat();
        trace.Stage("Show file dialog");
        QFileDialog dialog(this, QString::fromStdString(AppTitle()));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        const QStringList filters = QString::fromLatin1(FileFilters).split(QStringLiteral(";;"));
        dialog.setNameFilters(filters);
        // The constants count from 1 and the list from 0: RTF is 2 and picks filters.at(1). The
        // HTML filter serves each format that is neither RTF nor PDF.
        const int filter = format == surface::ExportRtf   ? RtfFilter
                           : format == surface::ExportPdf ? PdfFilter
                                                          : HtmlFilter;
        dialog.selectNameFilter(filters.at(filter - 1));
        dialog.setDefaultSuffix(QString::fromStdString(exportExtension(format)).mid(1));
        dialog.setDirectory(QString::fromStdString(options::Options().ExportPath));
        dialog.selectFile(txtExportFile->text().trimmed());
        const std::optional<QString> chosen = runFileDialog(dialog);
        // Cancelling clears the target but leaves the text box, so closing the dialog by its close
        // box now exports nothing, while Export takes the text and sets the target again.
        if (!chosen) {
            run().ExportFileName.clear();
            return;
        }
        run().ExportFileName = chosen->toStdString();
        txtExportFile->setText(*chosen);
        options::Options().ExportPath = folderOf(*chosen);
    });
}

void frmExport::cmdOk_Click() {
    runTraced(Module, "cmdOk_Click", [&](ProcedureTrace &trace) {
        options::clsOptions &options = options::Options();
        options.ExportFormat = selectedFormat();
        const QString typed = txtExportFile->text().trimmed();
        if (typed.isEmpty()) {
            showMessage("Please specify a valid export filename", MessageIcon::Information);
            txtExportFile->setFocus();
            return;
        }
        trace.Stage("Build file name");
        // A name without a folder is taken in the folder of the last export.
        const QFileInfo file(QDir(QString::fromStdString(options.ExportPath)).filePath(typed));
        // The typed ending gives way to the format's own. Only the last one is cut, so
        // "report.v2.txt" keeps "report.v2".
        const QString name =
            QDir(file.absolutePath())
                .filePath(file.completeBaseName() + QString::fromStdString(exportExtension(options.ExportFormat)));
        // Refused here, the dialog stays with what the user typed, to be put right; refused by the
        // run, it would come back with the remembered folder and the document's own name.
        if (const std::string problem = whyExportCannotStart(name.toStdString()); !problem.empty()) {
            showMessage(problem, MessageIcon::Information);
            txtExportFile->setFocus();
            return;
        }
        // Stored only once the name has passed the check, so a refused one leaves the last folder
        // and target as they were.
        options.ExportPath = folderOf(name);
        txtExportFile->setText(name);
        run().ExportFileName = name.toStdString();

        trace.Stage("Close dialog");
        // Closing runs done(), which saves the options set above before the run begins. The dialog
        // object lives on until this handler returns to exec().
        accept();
        // Must come before the run, which would otherwise have its own new pages deleted.
        if (isPagedHtml(options.ExportFormat)) {
            trace.Stage("Delete earlier page files");
            deleteEarlierPageFiles(name);
        }
        trace.Stage("Run export");
        if (previewObjects_) previewObjects_(true);
    });
}

// The name is cleared before closing, so showExportDialog finds nothing to export; reject() alone
// would leave it set.
void frmExport::cmdCancel_Click() {
    run().ExportFileName.clear();
    reject();
}

// accept() and reject() both end here, so a cancelled dialog saves the options too.
void frmExport::done(int result) {
    QDialog::done(result);
    options::Options().SaveOptions();
}

void showExportDialog(QWidget *owner, std::function<void(bool preview)> previewObjects, const QString &documentName) {
    {
        // The dialog gets a copy of previewObjects, which is needed again below; the inner block
        // destroys the dialog before that second use.
        frmExport dialog(owner, previewObjects, documentName);
        dialog.raise();
        dialog.exec();
    }
    if (!run().ExportFileName.empty() && previewObjects) previewObjects(false);
}

} // namespace qm::output
