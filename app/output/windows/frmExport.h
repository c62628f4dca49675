#pragma once
// The export dialog: the file to export to, its format, whether to open it afterwards, and the
// Export button that starts the run (as a preview, so the preview window shows the document).

#include <QDialog>

#include <functional>
#include <map>
#include <optional>

class QCheckBox;
class QFileDialog;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace qm::output {

class frmExport : public QDialog {
public:
    // `previewObjects` runs the document (the main window's PreviewObjects). The default file is
    // named after `documentName`, the component documented first ("" for the program's name).
    frmExport(QWidget *parent, std::function<void(bool preview)> previewObjects, const QString &documentName = {});

    // The format buttons by export format number, visible ones in the order shown, with the
    // order in which Export looks for the selected one.
    struct FormatButton {
        int format;
        const char *caption;
        bool shown;
    };
    static constexpr FormatButton FormatButtons[] = {
        {4, "RTF - Rich Text Format", true},
        {99, "PDF - Portable Document Format", true},
        {1, "HTML Plain", true},
        {3, "HTML Paged", true},
        {10, "HTML Site (a folder of pages)", true},
        {0, "HTML Plain", false},
        {2, "HTML Paged", false},
    };
    static constexpr int SelectionOrder[] = {0, 1, 2, 3, 4, 99, 10};
    static constexpr const char *FileFilters =
        "All Files (*.*);;RTF File (*.rtf);;Html File (*.html);;PDF File (*.pdf *.PDF)";

    void optFormat_Click(int format);
    void chkViewExportedFile_Click();
    void cmdSelectExportFile_Click();
    void cmdOk_Click();
    void cmdCancel_Click();

    // Runs the file dialog that "..." has set up; the file chosen, nothing when cancelled.
    // Tests replace it.
    std::function<std::optional<QString>(QFileDialog &)> runFileDialog;

    QLineEdit *txtExportFile;
    QPushButton *cmdSelectExportFile;
    std::map<int, QRadioButton *> optFormat;
    QCheckBox *chkViewExportedFile;
    QPushButton *cmdOk;
    QPushButton *cmdCancel;

    void done(int result) override; // saves the options as the dialog closes

private:
    int selectedFormat() const;
    void applyDefaultFileName();

    std::function<void(bool)> previewObjects_;
    QString baseName_;
};

// The program's executable name without its extension, which default export files take when
// there is no document name.
QString programBaseName();
// A file base name made of a document's name: the characters a file name should not hold
// become "_"; the program's name for a name with nothing left.
QString exportBaseName(const QString &documentName);
// Where exports go until the user has chosen a folder: the user's documents folder, or the home
// folder when there is none.
QString defaultExportFolder();
// The page files of an earlier paged-HTML export to `exportFile` (doc.html: doc1.html,
// doc2.html, ...), which are deleted before exporting to it again; nothing else is touched.
void deleteEarlierPageFiles(const QString &exportFile);

// Shows the export dialog modally over `owner`; an export chosen there runs through
// `previewObjects` (preview true). When the dialog closes by its close box, which leaves the
// default name in ExportFileName, that name is exported to by a print run (preview false).
void showExportDialog(QWidget *owner, std::function<void(bool preview)> previewObjects,
                      const QString &documentName = {});

} // namespace qm::output
