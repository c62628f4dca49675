// Quillmark, the windowed program. Start-up makes the parts every window works with, then the
// main window does the rest (splash, options, keywords, tree). The command line has no effect.

#include "common/ProcedureTrace.h"
#include "mainwindow/HelpFile.h"
#include "output/windows/MessageBoxPresenter.h"
#include "output/windows/OpenWith.h"
#include "program/BundledComponents.h"
#include "program/ProgramWindows.h"
#include "program/RegistryNotices.h"

#include "qm/linklabel/Tessavel.h"
#include "qm/morvida/Morvida.h"
#include "qm/registry/Registry.h"
#include "qm/shell/Shell.h"
#include "qm/AtomicFile.h"
#include "qm/surface/FontAliases.h"

#include <QApplication>
#include <QFileInfo>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>

namespace {

// What an installer would have done: Morvida and Tessavel registered for this user, from the
// copies shipped with this program.
void registerBundledComponents() {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path libraries = fs::read_symlink("/proc/self/exe", error).parent_path() / QM_LIBRARIES_FROM_PROGRAM;
    using qm::program::bundledLibrary;
    const std::vector<qm::program::BundledComponent> components = {
        {"Morvida",
         qm::morvida::CLSID_ErrorTrace,
         bundledLibrary((libraries / "libmorvida.so").lexically_normal(), QM_BUILD_MORVIDA_LIBRARY),
         {qm::morvida::IID__ErrorTrace}},
        {"Tessavel",
         qm::linklabel::CLSID_Pennacor,
         bundledLibrary((libraries / "libtessavel.so").lexically_normal(), QM_BUILD_TESSAVEL_LIBRARY),
         {qm::linklabel::IID_PennacorInterface, qm::linklabel::DIID_PennacorEvents}},
    };
    // The libraries' register entries write through the same Registry::instance().
    qm::program::registerMissingComponents(components, qm::registry::Registry::instance(), std::cerr);
}

} // namespace

int main(int argc, char *argv[]) {
    // Past a file size limit an export should fail with its reason, not end the program unseen.
    std::signal(SIGXFSZ, SIG_IGN);
    qm::removeTemporariesOnTermination();
    // Our font aliases go in before Qt resolves the first font, so that layout measures the fonts
    // that are drawn.
    if (const auto aliases = qm::surface::installFontAliases(); !aliases)
        std::fprintf(stderr, "%s\n", aliases.error().message.c_str());
    QApplication application(argc, argv);
    qm::output::installMessageBoxPresenter();
    qm::program::installRegistryNotices();
    registerBundledComponents();
    qm::output::installOpenWithDesktop();
    // While the desktop's opener is waited for, the windows still paint; a click waits for it.
    qm::shell::setWhileWaiting([] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
    // Without the error-trace library no failure could be reported: end now, with a message.
    qm::requireErrorTrace();
    // The Help command would say so too, but only when asked; a broken install shows at once.
    if (const std::string manual = qm::ui::helpFilePath(); !QFileInfo(QString::fromStdString(manual)).isFile())
        std::fprintf(stderr, "Quillmark: the user manual is missing: %s\n", manual.c_str());

    // The main window's constructor runs the whole start-up and shows it; closing it saves the
    // options and ends the program.
    qm::program::ProgramWindows windows;
    const int status = application.exec();
    qm::program::flushRegistryNotices();
    return status;
}
