// The main window's commands: toolbar, menus, the "..." button and the document run.

#include "mainwindow/frmMain.h"

#include "catalogue/ComponentTree.h"
#include "common/AppInfo.h"
#include "common/ProcedureTrace.h"
#include "common/UserMessage.h"
#include "engine/clsPrint.h"
#include "mainwindow/ComponentTreeView.h"
#include "mainwindow/HelpFile.h"
#include "mainwindow/MainState.h"
#include "mainwindow/clsOpenSave.h"
#include "mainwindow/frmAbout.h"
#include "output/PreviewWindow.h"
#include "output/RunChecks.h"
#include "output/RunState.h"
#include "windowkit/WindowUtilities.h"

#include "qm/registry/WinePrefix.h"
#include "qm/shell/Shell.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QToolBar>

namespace qm::ui {

namespace {

// Turns toolbar keys and menu indexes into actions on the component nodes, the file box and the
// document engine. Print, preview and export all end in PreviewObjects, which tells them apart by
// its flag and by the export file name held in output::run(). It settles where a print goes, asks
// whether the run may start, and then calls the engine with the window disabled. A PDF picked in
// choosePrintFile travels to the run through context_.preview.printFileName.
constexpr const char *Module = "frmMain";
constexpr const char *NoPrinterQuestion = "No printer is installed. Print the document to a PDF file instead?";

// Enables a widget again when the scope ends, however it ends.
class DisabledWhile {
public:
    explicit DisabledWhile(QWidget &widget) : widget_(widget) { widget_.setEnabled(false); }
    // Enables the widget whatever its state was before, so the guard suits a widget that is
    // enabled when the scope begins and that outlives it.
    ~DisabledWhile() { widget_.setEnabled(true); }
    // A copy would enable the widget as soon as the first of the two was destroyed, while the
    // other scope was still running.
    DisabledWhile(const DisabledWhile &) = delete;
    DisabledWhile &operator=(const DisabledWhile &) = delete;

private:
    QWidget &widget_;
};

} // namespace

// A click that arrives while TreeLoading is set is dropped before anything is traced. An unknown
// key falls through the chain and does nothing.
void frmMain::tbMain_ButtonClick(const QString &key) {
    if (TreeLoading) return;
    ProcedureTrace trace(Module, "tbMain_ButtonClick");
    // Keeps a second button from starting while this command runs. A run also disables the whole
    // window and enables it again at its end, but the toolbar, disabled in its own right, stays so
    // until this method returns.
    DisabledWhile toolbar(*tbMain_);
    runReported(trace, [&] {
        trace.Stage("Run " + key.toStdString());
        if (key == QLatin1String("Refresh")) RefreshTree();
        else if (key == QLatin1String("UncheckAll")) {
            UncheckAllNodes(context_.nodes);
            trwObjects_->syncChecks();
        } else if (key == QLatin1String("Options")) DoOptions();
        else if (key == QLatin1String("Export")) DoExport();
        else if (key == QLatin1String("Print")) DoPrint();
        else if (key == QLatin1String("Preview")) DoPreview();
        else if (key == QLatin1String("Help")) DoHelp();
    });
}

// The index is the entry's position in the menu; positions without a case, such as 1 or 5, do
// nothing.
void frmMain::mnuFileArray_Click(int index) {
    if (TreeLoading) return;
    ProcedureTrace trace(Module, "mnuFileArray_Click");
    runReported(trace, [&] {
        switch (index) {
        case 0: doSelectFile(); break;
        case 2: DoExport(); break;
        case 3: PreviewObjects(false); break;
        case 4: PreviewObjects(true); break;
        case 6:
            trace.Stage("Show options");
            if (context_.showOptionsDialog) context_.showOptionsDialog(this);
            break;
        case 9: close(); break;
        default: break;
        }
    });
}

void frmMain::mnuTreeArray_Click(int index) {
    ProcedureTrace trace(Module, "mnuTreeArray_Click");
    runReported(trace, [&] {
        switch (index) {
        case 1:
            if (QTreeWidgetItem *item = trwObjects_->currentItem()) item->setExpanded(false);
            break;
        case 2:
            context_.nodes.forEach([this](ComponentNode &node) {
                // A node may have no item in the tree view, hence the null check.
                if (QTreeWidgetItem *item = trwObjects_->itemOf(node.key)) item->setExpanded(false);
            });
            break;
        case 4:
            // The ticks live in the nodes, so these are cleared first and the view is then brought
            // into line with them.
            UncheckAllNodes(context_.nodes);
            trwObjects_->syncChecks();
            break;
        case 6: RefreshTree(); break;
        default: break;
        }
    });
}

void frmMain::mnuHelpArray_Click(int index) {
    ProcedureTrace trace(Module, "mnuHelpArray_Click");
    runReported(trace, [&] {
        switch (index) {
        case 1: DoHelp(); break;
        // The braces give the dialog its own scope, as a later case label may not jump past its
        // initialisation. The dialog is destroyed at the closing brace, so it lasts just as long
        // as ShowForm runs.
        case 9: {
            trace.Stage("Show about box");
            frmAbout about(this);
            ShowForm(about, this);
            break;
        }
        default: break;
        }
    });
}

bool frmMain::choosePrintFile() {
    if (!askYesNo(NoPrinterQuestion, MessageIcon::Question, AppTitle())) return false;
    // Stays false unless the lambda reaches its last line, so a dialog that leaves by an exception
    // counts as no file chosen.
    bool chosen = false;
    runQuietly([&] {
        clsOpenSave dialog;
        dialog.CancelError = true;
        dialog.DialogTitle = "Print to File (PDF)";
        dialog.Flags = openflag::OverwritePrompt | openflag::PathMustExist | openflag::HideReadOnly;
        dialog.setFilter("PDF Files (*.pdf)|*.pdf");
        dialog.DefaultExt = "pdf";
        dialog.InitDir = QDir::homePath().toStdString();
        // Proposes a name from the first document: "Grid" gives "Grid.pdf", and no name at all
        // gives "Quillmark.pdf".
        dialog.Filename = firstDocumentName().empty() ? "Quillmark.pdf" : firstDocumentName() + ".pdf";
        dialog.hWnd = this;
        dialog.ShowSave();
        context_.preview.printFileName = dialog.Filename;
        chosen = !dialog.Filename.empty();
    });
    return chosen;
}

void frmMain::PreviewObjects(bool preview) {
    ProcedureTrace trace(Module, "PreviewObjects");
    const std::string fileBox = txtFile_->text().trimmed().toStdString();
    // With preview false, an export file name makes the run an export; without one it is a print.
    // Exports and previews therefore skip the printer question below.
    const bool printing = !preview && output::run().ExportFileName.empty();
    // Drops a PDF name left from before, which would otherwise pass for a choice made for this
    // print.
    context_.preview.printFileName.clear();
    // Without a printer a print can still go to a PDF file, as the preview's print dialog offers.
    const bool somethingToDocument = AnyNodeChecked(context_.nodes) || !fileBox.empty();
    // Saying no here needs no clean-up: printing is true only when the export file name is already
    // empty.
    if (printing && somethingToDocument && !output::anyPrinterInstalled() && !choosePrintFile()) return;
    // The fourth value says whether the output has somewhere to go. Printing without a printer but
    // with a chosen PDF gives true; preview and export give true at once.
    const std::string refusal = output::whyRunCannotStart(
        {preview, output::run().ExportFileName, somethingToDocument,
         !printing || !context_.preview.printFileName.empty() || output::anyPrinterInstalled(), fileBox});
    if (!refusal.empty()) {
        showMessage(refusal, MessageIcon::Information, AppTitle());
        // Without this, the next plain print would find the old name and be taken for an export.
        output::run().ExportFileName.clear();
        return;
    }
    {
        // The inner block ends before the close request is looked at, so the window is enabled
        // again by then.
        DisabledWhile window(*this);
        runInProgress_ = true;
        runReported(trace, [&] {
            trace.Stage(preview ? "Preview objects" : "Print objects");
            context_.engine.ProcessObjects(context_.nodes, preview, {txtFile_->text().toStdString()});
        });
        runInProgress_ = false;
        context_.preview.printFileName.clear();
    }
    // Asked to close during the run: the run has stopped, the program ends now. Queued, so that
    // a caller above (the export dialog) returns first.
    if (closeAfterRun_) {
        // Reset before the close is queued, so one request leads to one close.
        closeAfterRun_ = false;
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
}

void frmMain::DoPrint() {
    ProcedureTrace trace(Module, "DoPrint");
    runReported(trace, [&] { PreviewObjects(false); });
}

void frmMain::DoPreview() {
    ProcedureTrace trace(Module, "DoPreview");
    runReported(trace, [&] { PreviewObjects(true); });
}

void frmMain::DoExport() {
    ProcedureTrace trace(Module, "DoExport");
    runReported(trace, [&] {
        // The dialog starts the run through the callback, which holds this window's pointer and so
        // must not be called after the window is gone. PreviewObjects reads the export file name
        // when called, so it has to be set by then.
        if (context_.showExportDialog)
            context_.showExportDialog(
                this, [this](bool preview) { PreviewObjects(preview); }, firstDocumentName());
    });
}

std::string frmMain::firstDocumentName() const {
    // The run documents the ticked components in tree order, then the file in the file box.
    std::string name;
    context_.nodes.forEach([&](ComponentNode &node) {
        // The first match wins, because later nodes find the name already filled. Ticked roots are
        // passed over, as they have no parent.
        if (name.empty() && node.checked && node.parent) name = node.text;
    });
    // Drops the folder and the last suffix only: "/tmp/grid.v2.ocx" gives "grid.v2". An empty file
    // box gives "".
    if (name.empty()) name = QFileInfo(txtFile_->text().trimmed()).completeBaseName().toStdString();
    return name;
}

void frmMain::DoOptions() {
    ProcedureTrace trace(Module, "DoOptions");
    runReported(trace, [&] {
        if (context_.showOptionsDialog) context_.showOptionsDialog(this);
    });
}

void frmMain::DoHelp() {
    ProcedureTrace trace(Module, "DoHelp");
    runReported(trace, [&] {
        trace.Stage("Open help file");
        const std::string manual = helpFilePath();
        // Checked before opening, so that a missing manual and a missing viewer get different
        // messages; a folder of that name also counts as missing.
        if (!QFileInfo(QString::fromStdString(manual)).isFile()) {
            showMessage("The help file " + manual + " cannot be found.", MessageIcon::Information, AppTitle());
            return;
        }
        if (!shell::openWithDesktop(manual))
            showMessage("There is no program to show the help file " + manual + ".", MessageIcon::Information,
                        AppTitle());
    });
}

void frmMain::doSelectFile() {
    // Cancelling is no failure to report: the file box simply keeps its text.
    runQuietly([&] {
        clsOpenSave dialog;
        dialog.CancelError = true;
        dialog.Flags = openflag::HideReadOnly;
        dialog.setFilter("ActiveX Files (*.OCX;*.DLL;*.TLB;*.OLB;*.EXE)|*.OCX;*.DLL;*.TLB;*.OLB;*.EXE|"
                         "ActiveX Controls (*.OCX)|*.OCX|ActiveX DLLs (*.DLL)|*.DLL|"
                         "Type Libraries (*.TLB;*.OLB)|*.TLB;*.OLB|ActiveX Executables (*.EXE)|*.EXE|"
                         "All Files (*.*)|*.*");
        dialog.FilterIndex = 2;
        dialog.hWnd = this;
        setWindowTitle(QString::fromStdString(AppTitle()));
        dialog.DefaultExt = "QuillmarkExport.";
        dialog.InitDir = registry::windowsFolder().string();
        dialog.ShowOpen();
        // Reached only when ShowOpen returns normally, which is what leaves the box untouched
        // after a cancel.
        txtFile_->setText(QString::fromStdString(dialog.Filename));
    });
}

void frmMain::RefreshTree() {
    ProcedureTrace trace(Module, "RefreshTree");
    runReported(trace, [&] {
        // Set before the load, since the load runs inside this call, and cleared once it returns.
        MsgBar(QStringLiteral("Loading References and Components. Please wait..."));
        LoadComponentTree();
        MsgBar(QString());
    });
}

} // namespace qm::ui
