#pragma once
// The windows of the windowed program as it builds them: the surfaces, the preview window's
// model, the one engine, the component tree's nodes, the main window (whose construction runs the
// whole start-up and shows it) and the preview window, a window of its own that the main window
// owns for stacking. The program's main and the tests that drive the program as a user meets it
// both build it here, so that they see the same hierarchy.

#include "catalogue/ComponentTree.h"
#include "engine/clsPrint.h"
#include "mainwindow/ProgramContext.h"
#include "mainwindow/frmMain.h"
#include "output/OutputSurfaces.h"
#include "output/PreviewWindow.h"

#include "qm/typelib/TypeLibService.h"

#include <memory>

namespace qm::output {
class frmPreview;
}

namespace qm::program {

class ProgramWindows {
public:
    explicit ProgramWindows(ui::MainWindowSettings settings = {});
    ~ProgramWindows();
    ProgramWindows(const ProgramWindows &) = delete;
    ProgramWindows &operator=(const ProgramWindows &) = delete;

    ui::frmMain &mainWindow() { return *mainWindow_; }
    output::frmPreview &previewWindow() { return *previewWindow_; }
    output::PreviewWindow &preview() { return preview_; }
    output::OutputSurfaces &surfaces() { return surfaces_; }

private:
    output::OutputSurfaces surfaces_;
    output::PreviewWindow preview_{surfaces_.preview()};
    typelib::TypeInfoService service_;
    engine::clsPrint engine_{service_};
    ui::ComponentNodes nodes_;
    ui::ProgramContext context_;
    std::unique_ptr<ui::frmMain> mainWindow_;
    std::unique_ptr<output::frmPreview> previewWindow_;
};

} // namespace qm::program
