// Quillmark, the windowed program. Start-up makes the parts every window works with, then the
// main window does the rest (splash, options, keywords, tree). The command line has no effect.

#include "MessageBoxPresenter.h"
#include "OpenWith.h"
#include "ProcedureTrace.h"
#include "ProgramWindows.h"

#include "qm/shell/Shell.h"
#include "qm/surface/FontAliases.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char *argv[])
{
    // Our font aliases go in before Qt resolves the first font, so that layout measures the fonts
    // that are drawn.
    QString aliasProblem;
    if (!qm::surface::installFontAliases(&aliasProblem)) std::fprintf(stderr, "%s\n", qPrintable(aliasProblem));
    QApplication application(argc, argv);
    qm::output::installMessageBoxPresenter();
    qm::output::installOpenWithDesktop();
    // While the desktop's opener is waited for, the windows still paint; a click waits for it.
    qm::shell::setWhileWaiting([] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
    // Without the error-trace library no failure could be reported: end now, with a message.
    qm::requireErrorTrace();

    // The main window's constructor runs the whole start-up and shows it; closing it saves the
    // options and ends the program.
    qm::program::ProgramWindows windows;
    return application.exec();
}
