// Quillmark, the windowed program. Start-up makes the parts every window works with, then the
// main window does the rest (splash, options, keywords, tree). The command line has no effect.

#include "MessageBoxPresenter.h"
#include "OptionsDialog.h"
#include "ProgramContext.h"
#include "frmExport.h"
#include "frmMain.h"
#include "frmPreview.h"

#include "ComponentTree.h"
#include "OutputSurfaces.h"
#include "PreviewWindow.h"
#include "ProcedureTrace.h"
#include "RegisteredLibraries.h"
#include "clsPrint.h"

#include "qm/AtomicFile.h"
#include "qm/surface/FontAliases.h"

#include <QApplication>

#include <csignal>
#include <cstdio>

int main(int argc, char *argv[])
{
    // Past a file size limit an export should fail with its reason, not end the program unseen.
    std::signal(SIGXFSZ, SIG_IGN);
    qm::removeTemporariesOnTermination();
    // Our font aliases go in before Qt resolves the first font, so that layout measures the fonts
    // that are drawn.
    QString aliasProblem;
    if (!qm::surface::installFontAliases(&aliasProblem)) std::fprintf(stderr, "%s\n", qPrintable(aliasProblem));
    QApplication application(argc, argv);
    qm::output::installMessageBoxPresenter();
    // Without the error-trace library no failure could be reported: end now, with a message.
    qm::requireErrorTrace();

    qm::output::OutputSurfaces surfaces;
    qm::output::PreviewWindow preview(surfaces.preview());
    qm::typelib::TypeInfoService service;
    service.addLocator(qm::ui::registeredLibraryLocator());
    qm::engine::clsPrint engine(service);
    engine.setPreviewWindow(&preview);
    qm::ui::ComponentNodes nodes;

    qm::ui::ProgramContext context{surfaces, preview, engine, nodes, {}, {}, {}};
    context.showExportDialog = [](QWidget *owner, std::function<void(bool)> previewObjects) {
        qm::output::showExportDialog(owner, std::move(previewObjects));
    };
    context.showOptionsDialog = [](QWidget *owner) { qm::options::windows::showOptionsDialog(owner); };
    context.loadOptionsDialog = [] { qm::options::windows::loadOptionsDialog(); };

    // The main window's constructor runs the whole start-up and shows it; closing it saves the
    // options and ends the program.
    qm::ui::frmMain mainWindow(context);
    // The preview window belongs to the main window, which it gives back the foreground when it
    // closes; it shows itself whenever a run opens it.
    new qm::output::frmPreview(preview, &mainWindow);
    const int status = application.exec();
    qm::options::windows::unloadOptionsDialog();
    return status;
}
