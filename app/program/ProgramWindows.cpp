#include "program/ProgramWindows.h"

#include "catalogue/RegisteredLibraries.h"
#include "options/windows/OptionsDialog.h"
#include "output/windows/frmExport.h"
#include "output/windows/frmPreview.h"

namespace qm::program {

ProgramWindows::ProgramWindows(ui::MainWindowSettings settings)
    : context_{surfaces_, preview_, engine_, nodes_, {}, {}, {}} {
    service_.addLocator(ui::registeredLibraryLocator());
    engine_.setPreviewWindow(&preview_);
    context_.showExportDialog = [](QWidget *owner, std::function<void(bool)> previewObjects,
                                   const std::string &documentName) {
        output::showExportDialog(owner, std::move(previewObjects), QString::fromStdString(documentName));
    };
    context_.showOptionsDialog = [](QWidget *owner) { options::windows::showOptionsDialog(owner); };
    context_.loadOptionsDialog = [] { options::windows::loadOptionsDialog(); };

    mainWindow_ = std::make_unique<ui::frmMain>(context_, settings);
    // Not a child of the main window: a child window is disabled with it, and the main window is
    // disabled for the whole of a run, which is just when Cancel, zoom and paging must answer.
    previewWindow_ = std::make_unique<output::frmPreview>(preview_, mainWindow_.get());
}

ProgramWindows::~ProgramWindows() {
    previewWindow_.reset();
    mainWindow_.reset();
    options::windows::unloadOptionsDialog();
}

} // namespace qm::program
