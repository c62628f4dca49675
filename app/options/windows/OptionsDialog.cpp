/*
 * Holds at most one dialog in a function-local static pointer, which owns it from loading until it
 * is unloaded or its modal run ends.
 */
#include "options/windows/OptionsDialog.h"

#include "options/windows/frmOptions.h"

#include <memory>

namespace qm::options::windows {

namespace {
std::unique_ptr<frmOptions> &loaded() {
    static std::unique_ptr<frmOptions> dialog;
    return dialog;
}
} // namespace

void loadOptionsDialog() {
    if (!loaded()) loaded() = std::make_unique<frmOptions>();
}

frmOptions *loadedOptionsDialog() { return loaded().get(); }

void unloadOptionsDialog() { loaded().reset(); }

void showOptionsDialog(QWidget *owner) {
    loadOptionsDialog();
    frmOptions &dialog = *loaded();
    // setParent without flags would reset the window type, so the dialog's own flags are passed
    // along.
    if (owner && dialog.parentWidget() != owner) dialog.setParent(owner, dialog.windowFlags());
    dialog.exec();
    unloadOptionsDialog();
}

} // namespace qm::options::windows
