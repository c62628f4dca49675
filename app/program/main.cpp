// Quillmark, the windowed program. Start-up makes the parts every window works with, then the
// main window does the rest (splash, options, keywords, tree). The command line has no effect.

#include "MessageBoxPresenter.h"
#include "OpenWith.h"
#include "ProcedureTrace.h"
#include "ProgramWindows.h"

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
    // Without the error-trace library no failure could be reported: end now, with a message.
    qm::requireErrorTrace();

    // The main window's constructor runs the whole start-up and shows it; closing it saves the
    // options and ends the program.
    qm::program::ProgramWindows windows;
    return application.exec();
}
